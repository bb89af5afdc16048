#include "app/CKUVApp.h"
#include "app/CMainFrame.h"

#include "platform/CTerminationSignals.h"

int main(int argc, char** argv)
{
    CKUVApp app(argc, argv);
    if (!app.InitInstance()) {
        app.ExitInstance();
        return app.ExitCode();
    }
    // A stop from the session or a terminal ends through the normal shut-down.
    CTerminationSignals stopSignals([&app](int) {
        if (CMainFrame* frame = app.MainFrame())
            frame->CloseForStop();
        QCoreApplication::quit();
    });
    const int result = app.exec();
    app.ExitInstance();
    return result;
}
