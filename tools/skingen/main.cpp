// Draws the skin of KUV: every bitmap, cursor and icon the skinned windows
// load by id, in one dark console style, into the folder given with --out.
#include "CSkinWriter.h"
#include "SkinBackgrounds.h"
#include "SkinButtons.h"
#include "SkinIcons.h"
#include "SkinSetupIcons.h"
#include "SkinFileIcons.h"
#include "SkinSliders.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // Drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--out"));
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: kuv_skingen --out <folder>\n");
        return 2;
    }
    CSkinWriter writer(args[at + 1]);
    skin::DrawBackgrounds(writer);
    skin::DrawButtonStrips(writer);
    skin::DrawSliders(writer);
    skin::DrawIcons(writer);
    skin::DrawSetupIcons(writer);
    skin::DrawFileIcons(writer);
    if (!writer.Finish())
        return 1;
    std::printf("skingen: %d files in %s\n", writer.Count(), qPrintable(args[at + 1]));
    return 0;
}
