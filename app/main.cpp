/*
 * Builds the application object and returns the exit code of Run.
 */
#include "app/CKUVApp.h"

int main(int argc, char** argv)
{
    CKUVApp app(argc, argv);
    return app.Run();
}
