#include "app/CKUVApp.h"

int main(int argc, char** argv)
{
    CKUVApp app(argc, argv);
    if (!app.InitInstance()) {
        app.ExitInstance();
        return app.ExitCode();
    }
    const int result = app.exec();
    app.ExitInstance();
    return result;
}
