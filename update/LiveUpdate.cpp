/*
 * Runs the update check and keeps the version texts it found. CheckForUpdate reads the server's
 * version text, makes the usage request, stores both texts under g_textLock and compares them
 * through ParseVersionText. Every wait of a check shares one start time and limit, and gives up
 * once AbortUpdateChecks sets g_abort, so any thread can stop a check running on another.
 */
#include "update/LiveUpdate.h"

#include "platform/CMessageTarget.h"
#include "services/AppGlobals.h"
#include "update/CHttpGet.h"
#include "updatehelper/UpdateSettings.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>

#include <atomic>

namespace {
// A version answer of this many bytes or more is refused, although up to kVersionBufferBytes are
// read.
constexpr int kMaxVersionBytes = 100;

QMutex g_textLock;
QString g_ownVersion;
QString g_serverVersion;
std::atomic<HWND> g_target{0};
std::atomic<bool> g_abort{false};
std::atomic<int> g_timeLimitMs{kUpdateCheckTimeLimitMs};
}  // namespace

void SetUpdateCheckTimeLimit(int ms)
{
    // Zero or a negative value restores the default limit.
    g_timeLimitMs = ms > 0 ? ms : kUpdateCheckTimeLimitMs;
}

QString FormatOwnVersion(DWORD version)
{
    // With ProgramVersion 0x00010102, the low four bits give 2, the next four give 0, bits 8 to 15
    // give 1 and the top half gives 1, so the text is 02.00.01.0001.
    return QString::asprintf("%02u.%02u.%02u.%04u", unsigned(version & 0xF), unsigned((version >> 4) & 0xF),
                             unsigned((version >> 8) & 0xFF), unsigned(version >> 16));
}

QString FormatVersionString(const QString& text)
{
    int parts[4] = {};
    const QStringList fields = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4 && i < fields.size(); ++i)
        parts[i] = fields[i].trimmed().toInt();
    return QString::asprintf("%d.%d.%d(Build %d)", parts[0], parts[1], parts[2], parts[3]);
}

std::optional<std::array<quint32, 4>> ParseVersionText(const QString& text)
{
    const QStringList fields = text.trimmed().split(QLatin1Char('.'));
    if (fields.size() > 4)
        return std::nullopt;
    std::array<quint32, 4> parts{};
    for (int i = 0; i < fields.size(); ++i) {
        const QString& field = fields[i];
        // An empty text splits into one empty field and is refused; at most nine digits per field
        // keeps every value within quint32.
        if (field.isEmpty() || field.size() > 9)
            return std::nullopt;
        for (QChar c : field) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        parts[std::size_t(i)] = field.toUInt();
    }
    return parts;
}

bool IsNewerVersion(const QString& server, const QString& own)
{
    const auto s = ParseVersionText(server);
    const auto o = ParseVersionText(own);
    return s && o && *s > *o;
}

QString OwnVersionText()
{
    QMutexLocker lock(&g_textLock);
    return g_ownVersion;
}

QString ServerVersionText()
{
    QMutexLocker lock(&g_textLock);
    return g_serverVersion;
}

void AbortUpdateChecks(bool abort)
{
    g_abort = abort;
}

void SetUpdateTarget(HWND target)
{
    g_target = target;
}

HWND UpdateTarget()
{
    return g_target;
}

UINT CheckForUpdate(void*)
{
    // The no-update edition never asks; neither does a client without a server.
    if (!LiveUpdateBuild)
        return 0;
    const QUrl server = LoadUpdateSettings().ServerUrl();
    if (!server.isValid())
        return 0;

    // Every wait gives up on abort and at the check's time limit.
    QElapsedTimer started;
    started.start();
    const qint64 limit = g_timeLimitMs.load();
    // Both requests share this clock, so together they end within one limit.
    const CHttpGet::Idle keepWaiting = [&started, limit] { return !g_abort && started.elapsed() < limit; };
    CHttpGet get{int(limit)};
    QUrl url = server;
    url.setPath(QString::fromLatin1(kVersionPath));
    if (!get.Open(url, keepWaiting))
        return 0;
    QByteArray text;
    while (text.size() < kVersionBufferBytes) {
        const QByteArray part = get.Read(kVersionBufferBytes - text.size(), keepWaiting);
        if (part.isEmpty())
            break;
        text += part;
    }
    get.Close();

    // The usage request: its answer is not read.
    CHttpGet usage{int(limit)};
    usage.Open(QUrl(server.toString() + QLatin1String(kUsageLogPath)), keepWaiting);
    usage.Close();

    // Checked only after the usage request, so that request is made however the version read went,
    // once its Open succeeded.
    if (get.Failed() || text.size() >= kMaxVersionBytes)
        return 0;
    QString serverText = QString::fromLatin1(text);
    // Line ends become spaces and are then trimmed, so 2.0.2 followed by CR LF compares as 2.0.2.
    serverText.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    serverText = serverText.trimmed();
    const QString own = FormatOwnVersion();
    {
        // Stored before the comparison, so the dialogs show both texts even when the server has
        // nothing newer.
        QMutexLocker lock(&g_textLock);
        g_ownVersion = own;
        g_serverVersion = serverText;
    }
    if (!IsNewerVersion(serverText, own))
        return 0;
    PostMessage(UpdateTarget(), UM_UPDATE_AVAILABLE, 0, 0);
    return 1;
}
