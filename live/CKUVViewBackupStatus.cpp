// The progress and results of a segment save and of a signature check,
// which the view shows in the dialog that runs them.
#include "live/CKUVView.h"
#include "playback/ISegmentSaveDialog.h"
#include "playback/ISignatureDialog.h"
#include "services/CAppDvrSession.h"

#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"

namespace {
constexpr UINT kStrFileSaved = 61400;
constexpr UINT kStrFileDeleted = 61401;
// UM_BACKUP_STATUS kinds.
constexpr int kSaveProgress = 12;
constexpr int kSignatureResult = 128;
constexpr int kSaveResult = 256;
// Their values.
constexpr int kFailed = 0;
constexpr int kStarted = 9;
constexpr int kDone = 10;
constexpr int kChecking = 14;
}  // namespace

void CKUVView::OnBackupStatus(int kind, int value)
{
    if (!m_segmentSaveDialog && !m_signatureDialog)
        return;
    if (kind == kSignatureResult) {
        if (!m_signatureDialog)
            return;
        if (value == kFailed) {
            m_signatureDialog->SetCheckState(false, ISignatureDialog::kFailure);
        } else if (value == kDone) {
            m_signatureDialog->SetPercent(100);
            m_signatureDialog->SetCheckState(false, ISignatureDialog::kComplete);
        }
        return;
    }
    ISegmentSaveDialog* dialog = m_segmentSaveDialog;
    if (!dialog || (kind != kSaveProgress && kind != kSaveResult))
        return;
    if (kind == kSaveProgress) {
        dialog->SetPercent(value);
        return;
    }
    switch (value) {
    case kStarted:
        dialog->SetPercent(0);
        dialog->ShowSaveState(ISegmentSaveDialog::kSaving);
        return;
    case kChecking:
        dialog->SetPercent(0);
        dialog->ShowSaveState(ISegmentSaveDialog::kChecking);
        return;
    case kDone:
    case kFailed: {
        // The save has ended: the dialog offers again what it offered
        // before the save (cameras, times, folder), with Save, Save All and
        // Close; the running mask holds none of that.
        DWORD mask = dialog->LastIdleWord();
        mask &= ~(ISegmentSaveDialog::kProgressBit | ISegmentSaveDialog::kAbortBit | ISegmentSaveDialog::kCancelBit);
        mask |= ISegmentSaveDialog::kSaveAllBit | ISegmentSaveDialog::kSaveBit | ISegmentSaveDialog::kCloseBit;
        dialog->EnableControls(mask);
        const bool saved = value == kDone && dialog->FinishFile();
        if (saved) {
            dialog->SetPercent(100);
            dialog->ShowSaveState(ISegmentSaveDialog::kComplete);
        } else {
            dialog->ShowSaveState(ISegmentSaveDialog::kFailure);
        }
        ClientLogEntry entry;
        entry.m_Type = saved ? MakeClientLogType(0, 2, m_functionMode, 0, 0, 1, 0, 0, 0)
                             : MakeClientLogType(2, 2, m_functionMode, 0, 0, 2, 0, 0, 0);
        if (m_playbackSession) {
            entry.m_DvrName = m_playbackSession->m_name;
            entry.m_Address = m_playbackSession->m_address;
            entry.m_Mac = m_playbackSession->GetMacText();
        }
        // A failed save's row never says "File saved": it tells that the
        // file was deleted, or that an unfinished self-playing file could
        // not be and is still there.
        UINT description = kStrFileSaved;
        if (!saved)
            description = value == kDone && dialog->UnfinishedFileKept() ? OwnStrings::kFileNotDeleted : kStrFileDeleted;
        entry.m_Description = LoadLangString(description);
        entry.m_Remark = dialog->FileName();
        WriteClientLog(entry);
        return;
    }
    default:
        return;
    }
}

void CKUVView::SetSignatureProgress(int percent)
{
    // The check's thread reports here; the dialog is shown on the view's.
    QMetaObject::invokeMethod(
        this,
        [this, percent] {
            if (m_signatureDialog)
                m_signatureDialog->SetPercent(percent);
        },
        Qt::AutoConnection);
}
