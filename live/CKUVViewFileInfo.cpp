// The playback bar's File Information button: the panel that describes the
// open recording in place of the video panes, with the button shown down
// while it is there.
#include "live/CKUVView.h"

#include "playback/CFileInfoPage.h"
#include "services/PlaybackBarState.h"

void CKUVView::OpenFileInfoPanel()
{
    if (m_fileInfoPanel || !m_playbackSession)
        return;
    auto* panel = new CFileInfoPage(this);
    m_fileInfoPanel = panel;
    if (CSkinButton* button = SkinButton(playback_bar::kFileInformation))
        button->SetCheck(true);
    panel->show();
    panel->raise();
}
