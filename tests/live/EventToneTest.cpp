// The event beep on a machine without an audio output (as in CI): nothing
// sounds, nothing fails, and the log says so once however many events beep.
#include "live/EventTone.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList* capturedLines = nullptr;

void Capture(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (capturedLines)
        capturedLines->append(QStringLiteral("%1 %2").arg(int(type)).arg(text));
}

TEST(EventToneTest, WithoutAnAudioOutputTheBeepIsSilentAndSaidOnce)
{
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has an audio output";
    QStringList lines;
    capturedLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    bool sounded = false;
    for (int n = 0; n < 5; ++n)
        sounded |= PlayEventTone(2000, 200);
    qInstallMessageHandler(previous);
    capturedLines = nullptr;
    EXPECT_FALSE(sounded);
    // An earlier beep of this run may have said it already: at most once,
    // and only as information.
    EXPECT_LE(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("%1 event beep: no audio output").arg(int(QtInfoMsg)))) << line.toStdString();
}

}  // namespace
