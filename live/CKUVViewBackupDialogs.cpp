// The playback bar's Digital Signature and Segment Save buttons: each runs
// its modal dialog with the button shown down, and the view keeps the
// dialog while it runs, for the progress and results it forwards.
#include "live/CKUVView.h"

#include "playback/CSegmentSaveDialog.h"
#include "playback/CSignatureDialog.h"
#include "services/PlaybackBarState.h"

#include <memory>

namespace {
// Runs the dialog modally with the button down, kept in member while it runs.
template <class Dialog, class Interface>
void RunBarDialog(CKUVView* view, UINT buttonId, Interface*& member)
{
    CSkinButton* button = view->SkinButton(buttonId);
    if (button)
        button->SetCheck(true);
    auto dialog = std::make_unique<Dialog>(view);
    member = dialog.get();
    dialog->DoModal();
    member = nullptr;
    dialog.reset();
    if (button)
        button->SetCheck(false);
}
}  // namespace

void CKUVView::RunSignatureDialog()
{
    RunBarDialog<CSignatureDialog>(this, playback_bar::kDigitalSignature, m_signatureDialog);
}

void CKUVView::RunSegmentSaveDialog()
{
    RunBarDialog<CSegmentSaveDialog>(this, playback_bar::kSegmentSave, m_segmentSaveDialog);
}
