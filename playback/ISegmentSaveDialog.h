// What the view reaches of the modal Segment Save dialog while it runs: the
// save thread's progress and result arrive at the view, which shows them
// there.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

class ISegmentSaveDialog {
public:
    // Bits of the control mask: 0-15 camera buttons, then these.
    static constexpr DWORD kProgressBit = 1u << 20;
    static constexpr DWORD kSaveAllBit = 1u << 21;
    static constexpr DWORD kAbortBit = 1u << 22;
    static constexpr DWORD kSaveBit = 1u << 23;
    static constexpr DWORD kCancelBit = 1u << 24;
    static constexpr DWORD kCloseBit = 1u << 25;
    // The state texts.
    enum SaveState { kComplete = 0, kSaving = 1, kChecking = 2, kFailure = 3, kAbort = 4, kCancel = 5 };

    virtual ~ISegmentSaveDialog() = default;
    // The progress bar, in percent.
    virtual void SetPercent(int percent) = 0;
    virtual DWORD ControlMask() const = 0;
    // The last control mask that showed Save: what the dialog offered
    // before the save started.
    virtual DWORD LastIdleWord() const = 0;
    // Enables the controls whose bits are set and disables the others.
    virtual void EnableControls(DWORD mask) = 0;
    virtual void ShowSaveState(int state) = 0;
    // The name of the file the dialog saves into, without its folder.
    virtual QString FileName() const = 0;
    // Finishes the file the save completed (a self-playing file gets its
    // header and player); false when it cannot be finished, and then the
    // unfinished file is deleted.
    virtual bool FinishFile() { return true; }
    // After FinishFile failed: the unfinished file could not be deleted
    // either and is still there.
    virtual bool UnfinishedFileKept() const { return false; }
};
