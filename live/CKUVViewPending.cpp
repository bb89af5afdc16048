// The view's operations that later parts of the program provide. Each one
// says once in the log that it is not available yet and does nothing else;
// a part that provides one moves it from here into its own file.
#include "live/CKUVView.h"

#include "live/LiveLog.h"

bool CKUVView::LoadGlobalOptions(BYTE* imageOptions)
{
    (void)imageOptions;
    LogNotAvailableYet("loading the program options");
    return false;
}

void CKUVView::StartEventReceiver()
{
    LogNotAvailableYet("the event receiver");
}

void CKUVView::RunAboutDialog()
{
    LogNotAvailableYet("the About dialog");
}

bool CKUVView::ConfirmExitWithPassword(QWidget* frame)
{
    (void)frame;
    // Without the login dialog nothing can confirm the password.
    LogNotAvailableYet("the login dialog");
    return false;
}

void CKUVView::SetLoginUser(int user, bool loggingIn)
{
    (void)user, (void)loggingIn;
    LogNotAvailableYet("marking the logged-in user");
}

void CKUVView::SetAudioSource(CDvrSession* session, int channel)
{
    (void)session, (void)channel;
    LogNotAvailableYet("the view's audio");
}

void CKUVView::ShowSingleCamera(int camera)
{
    (void)camera;
    LogNotAvailableYet("showing one camera");
}

void CKUVView::OnDropFiles(const QStringList& paths)
{
    (void)paths;
    LogNotAvailableYet("playing a dropped file");
}

void CKUVView::OnTimer(UINT id)
{
    switch (id) {
    case kClockTimer:
        LogNotAvailableYet("the clock");
        break;
    case kBitRateTimer:
        LogNotAvailableYet("the bit rate");
        break;
    case kJoystickTimer:
        LogNotAvailableYet("the joystick");
        break;
    default:
        break;
    }
}

void CKUVView::OnPtzControls(bool enable)
{
    (void)enable;
    LogNotAvailableYet("the PTZ controls");
}

void CKUVView::OnMaximize(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Maximize");
}

void CKUVView::OnMinimize(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Minimize");
}

void CKUVView::OnRotationView(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Rotation View");
}

void CKUVView::OnSetupButton()
{
    LogNotAvailableYet("Config");
}

void CKUVView::OnLoginButton()
{
    LogNotAvailableYet("Login/Logout");
}

void CKUVView::OnPrint(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Print");
}

void CKUVView::OnSnapshot(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Snapshot");
}

void CKUVView::OnSplitButton(UINT id)
{
    (void)id;
    LogNotAvailableYet("the split buttons");
}

void CKUVView::OnCameraButton(int camera)
{
    (void)camera;
    LogNotAvailableYet("the camera buttons");
}

void CKUVView::OnPaneButton(int pane)
{
    (void)pane;
    LogNotAvailableYet("the pane buttons");
}

void CKUVView::OnTreeTab(UINT id)
{
    (void)id;
    LogNotAvailableYet("the tree tabs");
}

void CKUVView::OnFunctionTab(int mode)
{
    (void)mode;
    LogNotAvailableYet("the function tabs");
}

void CKUVView::OnFileList(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("File List");
}

void CKUVView::OnViewScreen()
{
    LogNotAvailableYet("View Screen");
}

void CKUVView::OnEMapScreen()
{
    LogNotAvailableYet("E-Map Screen");
}

void CKUVView::OnEventInformation()
{
    LogNotAvailableYet("Event Information");
}

void CKUVView::OnVolumeSlider()
{
    LogNotAvailableYet("the volume slider");
}

void CKUVView::OnTimeSlider()
{
    LogNotAvailableYet("the time slider");
}

void CKUVView::OnSpeedSlider()
{
    LogNotAvailableYet("the speed slider");
}

void CKUVView::OnRemoteController(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Remote Controller");
}

void CKUVView::OnPlayPause(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Play/Pause");
}

void CKUVView::OnMessageButton(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Message");
}

void CKUVView::OnPtzFunction(UINT id, LPARAM event)
{
    (void)id, (void)event;
    LogNotAvailableYet("the PTZ function buttons");
}

void CKUVView::OnPtzPad(UINT id, LPARAM event)
{
    (void)id, (void)event;
    LogNotAvailableYet("the PTZ pad");
}

void CKUVView::OnPlaybackBarButton(UINT id, LPARAM event)
{
    (void)id, (void)event;
    LogNotAvailableYet("the playback bar");
}

void CKUVView::OnSetupTab(UINT id)
{
    (void)id;
    LogNotAvailableYet("the remote-setup tabs");
}

void CKUVView::OnConfigLoadSave(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Configuration Load/Save");
}

void CKUVView::OnConfigApply(LPARAM event)
{
    (void)event;
    LogNotAvailableYet("Configuration Apply");
}
