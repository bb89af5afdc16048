#include "app/CKUVApp.h"
#include "app/CMainFrame.h"

#include "platform/CTerminationSignals.h"

int main(int argc, char** argv)
{
    CKUVApp app(argc, argv);
    // A stop from the session or a terminal ends through the normal shut-down
    // (logout and exit rows), also one that comes while the program starts:
    // that one is kept until the start is done.
    bool starting = true;
    bool stopRequested = false;
    const auto stop = [&app] {
        if (CMainFrame* frame = app.MainFrame())
            frame->CloseForStop();
        QCoreApplication::quit();
    };
    CTerminationSignals stopSignals([&](int) {
        stopRequested = true;
        if (!starting)
            stop();
    });
    if (!app.InitInstance()) {
        app.ExitInstance();
        return app.ExitCode();
    }
    starting = false;
    int result = 0;
    if (stopRequested)
        stop();  // no event loop runs yet: the shut-down follows at once
    else
        result = app.exec();
    app.ExitInstance();
    return result;
}
