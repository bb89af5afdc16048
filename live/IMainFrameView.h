// The main view as the main frame sees it: implemented by the view, called
// by the frame (app/), which sits above it.
#pragma once

class QWidget;

// What the frame needs of the main view when the window is closed.
class IMainFrameView {
public:
    virtual ~IMainFrameView() = default;
    virtual bool IsLoggedInOrLocked() const = 0;
    // Runs the login dialog for the current user; true when it ended with OK.
    virtual bool ConfirmExitWithPassword(QWidget* frame) = 0;
    // Logs the current user out (clears the logged-in mark, writes the log
    // row). A locked console stays locked across an end that nobody
    // confirmed with the password (a stop request, automatic exit): its
    // marks are kept, so that the next start asks for the password.
    virtual void LogoutForExit(bool passwordGiven) = 0;
    virtual void CloseUserModeTable() = 0;
    // Closes the windows of the view's own that stand beside the frame (the
    // rotation screens and the event window): they go with the frame.
    virtual void CloseMonitorWindows() = 0;
    // Repaints the Exit skin button after a cancelled exit.
    virtual void RepaintExitButton() = 0;
};
