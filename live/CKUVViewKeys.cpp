// The keys the view acts on before they reach their target.
#include "live/CKUVView.h"

#include "controls/TreeItemData.h"
#include "controls/VirtualKeys.h"
#include "dvrlib/CPlaybackIndex.h"
#include "live/ViewKeys.h"
#include "services/CAppDvrSession.h"

#include <QKeyEvent>

// Sees each key press aimed at a widget and passes its virtual key to OnKeyDown; the event always
// goes on to the base filter, so nothing is swallowed here.
bool CKUVView::eventFilter(QObject* watched, QEvent* event)
{
    // Installed after this filter, the lock's gate has kept what it keeps.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        // Keys pressed in another top-level window, such as a dialog, are left alone.
        if (target->window() == window()) {
            auto* key = static_cast<QKeyEvent*>(event);
            OnKeyDown(VirtualKeyFromQt(key->key()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CKUVView::OnKeyDown(WORD virtualKey)
{
    // Page Up and Page Down only step the volume and apply it through the slider's own handler.
    if (virtualKey == VK_PRIOR || virtualKey == VK_NEXT) {
        m_volumeSlider.SetPos(SteppedVolume(m_volumeSlider.GetPos(), virtualKey), true);
        OnVolumeSlider();
        return;
    }
    const int direction = ArrowKeyDirection(virtualKey);
    if (direction >= 0) {
        // Arrows move the pane selection only while any of split buttons 1 to 5 is enabled.
        for (int k = 1; k <= 5; ++k)
            if (m_splitButtons[k].isEnabled()) {
                MoveSelection(direction);
                break;
            }
        return;
    }
    const UINT message = SplitKeyMessage(virtualKey, KeyCameraCount());
    // A zero message means no split key; otherwise message minus 3015 is its split button's index,
    // and it posts only while that button is enabled.
    if (message && m_splitButtons[message - 3015].isEnabled())
        PostMessage(message, 0, 0);
}

// Cameras the keys may address: the playing session's (the local player reads its info record, 0
// on failure), the current DVR's, otherwise 25.
int CKUVView::KeyCameraCount()
{
    if (m_playbackSession) {
        CAppDvrSession* player = LocalPlayer();
        PlaybackInfoRecord info;
        if (m_playbackSession == player)
            return player->GetPlaybackInfo(&info) ? info.bytes[PlaybackInfoRecord::kChannelCount] : 0;
        return m_playbackSession->GetCameraCount();
    }
    if (m_currentNode && m_currentNode->IsDvr())
        return m_currentNode->object ? int(m_currentNode->object->GetCameraCount()) : 0;
    return 25;
}
