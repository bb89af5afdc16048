// The PTZ controls of the Live View panel: the six function buttons choose
// what the eight-button pad does (Pan/Tilt all eight, Zoom up and down,
// Focus and Iris left and right); Preset and Auxiliary open their pop-ups.
// A pad button sends its command while pressed and the stop command when
// released, to the PTZ camera of the selected pane.
#include "live/CKUVView.h"

#include "live/CPresetPopup.h"
#include "live/CPtzKeypadPopup.h"
#include "live/PtzCommands.h"
#include "services/CAppDvrSession.h"

#include "controls/ControlDefs.h"
#include "dvrlib/CDvrSession.h"
#include "panels/CEMapViewPanel.h"

namespace {

constexpr UINT kPresetButton = 3103;
constexpr UINT kAuxiliaryButton = 3108;

}  // namespace

CDvrSession* CKUVView::EMapPreviewSession() const
{
    const auto* page = dynamic_cast<const CEMapViewPanel*>(m_emapPage);
    return page ? page->PreviewSession() : nullptr;
}

CDvrSession* CKUVView::PtzTarget(int* camera)
{
    if (m_selectedPane < 0 || m_selectedPane >= kPaneCount)
        return nullptr;
    // While the E-Map page is open its preview stands for the panes, which
    // are hidden and may show other cameras: the camera chosen on the map
    // (its channel is the selected pane number) on the preview's DVR.
    if (m_emapPage) {
        CDvrSession* preview = EMapPreviewSession();
        if (preview && camera)
            *camera = m_selectedPane;
        return preview;
    }
    const CVideoPane& pane = m_panes[m_selectedPane];
    CDvrSession* session = pane.GetSession();
    if (session && camera)
        *camera = pane.GetChannel();
    return session;
}

bool CKUVView::SendPtzToTarget(int command, int value)
{
    int camera = 0;
    CDvrSession* session = PtzTarget(&camera);
    return session && session->SendPtzCommand(command, camera, value);
}

void CKUVView::OnPtzControls(bool enable)
{
    if (!enable) {
        ClosePtzPopup(m_presetPopup);
        ClosePtzPopup(m_ptzKeypad);
        for (CSkinButton& button : m_ptzFunctionButtons)
            button.SetCheck(false);
    }
    m_ptzFunction = kPtzNone;
    for (CSkinButton& button : m_ptzFunctionButtons)
        button.Enable(enable);
    for (CSkinButton& button : m_ptzPad)
        button.Enable(false);
}

void CKUVView::OnPtzFunction(UINT id, LPARAM event)
{
    auto uncheckCurrent = [this] {
        if (m_ptzFunction >= kPtzPreset && m_ptzFunction <= kPtzAuxiliary)
            m_ptzFunctionButtons[m_ptzFunction].SetCheck(false);
    };

    if (id == kPresetButton || id == kAuxiliaryButton) {
        const bool preset = id == kPresetButton;
        QPointer<QWidget>& popup = preset ? m_presetPopup : m_ptzKeypad;
        if (event != 0) {
            if (!popup) {
                uncheckCurrent();
                m_ptzFunction = preset ? kPtzPreset : kPtzAuxiliary;
                for (CSkinButton& button : m_ptzPad)
                    button.Enable(false);
                CSkinButton* anchor = SkinButton(id);
                CPtzPopup* created = preset ? static_cast<CPtzPopup*>(new CPresetPopup(this, anchor, &m_tip))
                                            : new CPtzKeypadPopup(this, anchor);
                created->OnInitDialog();
                popup = created;
                created->show();
            }
        } else {
            ClosePtzPopup(popup);
        }
        SkinButton(id)->SetCheck(false);
        return;
    }

    if (id < 3104 || id > 3107)
        return;
    uncheckCurrent();
    m_ptzFunction = int(id - kPresetButton);
    m_ptzFunctionButtons[m_ptzFunction].SetCheck(true);
    const unsigned enabled = PadButtonsEnabled(m_ptzFunction);
    for (int k = 0; k < 8; ++k)
        m_ptzPad[k].Enable((enabled >> k) & 1);
}

void CKUVView::ClosePtzPopup(QPointer<QWidget>& popup)
{
    if (!popup)
        return;
    if (auto* open = dynamic_cast<CPtzPopup*>(popup.data()))
        open->Destroy();
    else
        popup->close();
    popup = nullptr;
}

void CKUVView::OnPtzPad(UINT id, LPARAM event)
{
    if (id < kFirstPadButton || id > kFirstPadButton + 7)
        return;
    const PtzCommand command = PadCommand(m_ptzFunction, id, event);
    SendPtzToTarget(command.command, command.value);
}
