// The update helper program (see UpdateHelper.h).
#include "updatehelper/UpdateHelper.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VELQUOR"));
    QCoreApplication::setApplicationName(QStringLiteral("ZELMO"));
    QStringList args = QCoreApplication::arguments();
    // The first argument is the program's path; removing it leaves only what the caller passed,
    // which UpdateHelperMain receives with this program's folder.
    args.removeFirst();
    return UpdateHelperMain(args, QCoreApplication::applicationDirPath());
}
