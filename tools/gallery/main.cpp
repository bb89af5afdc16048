// The skin gallery: shows every skinned control in each state, or (with
// --view N) the main window's skin with mode panel N (0 Live View,
// 1 Playback, 2 Control, 3 Event), or (with --popups) the pop-up skins and
// picture strips. With --screenshot <file.png> it writes a picture of the
// window (balloon tip included) and ends.
#include "CGalleryWindow.h"
#include "CPopupMock.h"
#include "CViewMock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

void Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype shotAt = args.indexOf(QStringLiteral("--screenshot"));
    const QString shot = shotAt >= 0 && shotAt + 1 < args.size() ? args[shotAt + 1] : QString();
    const qsizetype viewAt = args.indexOf(QStringLiteral("--view"));

    std::unique_ptr<QWidget> window;
    CGalleryWindow* gallery = nullptr;
    if (args.contains(QStringLiteral("--popups"))) {
        window = std::make_unique<CPopupMock>();
    } else if (viewAt >= 0) {
        const int panel = viewAt + 1 < args.size() ? qBound(0, args[viewAt + 1].toInt(), 3) : 0;
        window = std::make_unique<CViewMock>(panel);
    } else {
        auto g = std::make_unique<CGalleryWindow>();
        gallery = g.get();
        window = std::move(g);
    }
    window->move(0, 0);
    window->show();
    if (shot.isEmpty())
        return app.exec();

    if (gallery)
        gallery->ShowSampleTip();
    Pump(900);  // the tip shows 500 ms after it was asked for
    QImage picture = window->grab().toImage();
    if (gallery && gallery->Tip().IsShowing()) {
        QPainter p(&picture);
        const QPoint at = window->mapFromGlobal(gallery->Tip().pos());
        p.setClipRegion(gallery->Tip().GetLayout().region.translated(at));
        p.setOpacity(gallery->Tip().windowOpacity());
        p.drawPixmap(at, gallery->Tip().grab());
    }
    if (!picture.save(shot)) {
        std::fprintf(stderr, "kuv_gallery: cannot write %s\n", qPrintable(shot));
        return 1;
    }
    std::printf("kuv_gallery: wrote %s (%dx%d)\n", qPrintable(shot), picture.width(), picture.height());
    return 0;
}
