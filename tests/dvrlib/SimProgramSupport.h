// The simulator program (kuv-dvrsim) started by a test.
#pragma once

#include "TestUtil.h"

#include "platform/WinTypes.h"

#include <QProcess>
#include <QRegularExpression>

// Starts the program on a free pair of ports with these options; its
// command port, 0 when it did not tell one. What it wrote so far is added
// to output.
inline WORD StartProgram(QProcess& program, const QStringList& options, QByteArray* output)
{
    program.start(QStringLiteral(KUV_DVRSIM_PROGRAM), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + options);
    if (!program.waitForStarted(10000))
        return 0;
    const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+) \\(live video on (\\d+)\\)"));
    QRegularExpressionMatch told;
    WaitUntil([&] {
        *output += program.readAllStandardOutput();
        told = listening.match(QString::fromUtf8(*output));
        return told.hasMatch();
    }, 10000);
    return told.hasMatch() ? static_cast<WORD>(told.captured(1).toUInt()) : 0;
}
