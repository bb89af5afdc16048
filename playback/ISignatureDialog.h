// What the view reaches of the modal Digital Signature dialog while it
// runs: the check's progress and result arrive at the view, which shows
// them there.
#pragma once

class ISignatureDialog {
public:
    // The state texts.
    enum CheckState { kChecking = 0, kAbort = 1, kComplete = 2, kFailure = 3 };

    virtual ~ISignatureDialog() = default;
    // The progress bar, in percent.
    virtual void SetPercent(int percent) = 0;
    // running starts the check of the open clip, not running stops it; the
    // dialog shows the state's text.
    virtual void SetCheckState(bool running, int state) = 0;
};
