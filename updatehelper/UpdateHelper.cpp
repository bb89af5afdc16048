/*
 * Installs a downloaded program over the client. UpdateHelperMain checks the signature again,
 * waits on the client's single-instance lock, installs through InstallProgramFile with retries,
 * and starts the program at the end whatever happened. Failures go through Report to stderr and to
 * a report file in the current folder, the Update folder the client starts the helper in. The
 * download and its signature are removed only once installed.
 */
#include "updatehelper/UpdateHelper.h"

#include "platform/CSingleInstance.h"
#include "updatehelper/UpdateSettings.h"
#include "updatehelper/UpdateSignature.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tells why the update was not installed: on stderr and in the report file
// of the Update folder, which stays with the download for the operator.
void Report(const QString& text)
{
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral("  ") + text + '\n';
    std::fprintf(stderr, "kuv-update: %s\n", qPrintable(text));
    // The name is relative, so the report lands in the current folder, beside the download.
    QFile report(QString::fromLatin1(kHelperReportFileName));
    if (report.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        report.write(line.toUtf8());
}

QString Errno()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool WriteAll(int fd, const QByteArray& data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, std::size_t(data.size() - done));
        // An interrupted write is retried; a count of zero counts as failure, so the loop cannot
        // spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Waits until no client instance runs any more (its lock is free), at most
// the attempts given. False when one still runs.
bool WaitForClientEnd(const UpdateHelperOptions& options)
{
    // Each attempt takes the lock and frees it again; with the defaults, 100 attempts 100 ms
    // apart, the wait lasts about ten seconds.
    for (int attempt = 0; attempt < options.attempts; ++attempt) {
        CSingleInstance instance;
        if (instance.TryAcquire())
            return true;  // released again as instance goes
        QThread::msleep(options.retryDelayMs);
    }
    return false;
}

void StartProgram(const QString& program, const QString& folder)
{
    const QFileInfo info(program);
    // Checked first, so a missing or non-executable program gets a report of its own.
    if (!info.isFile() || !info.isExecutable()) {
        Report(QStringLiteral("The program %1 cannot be started: it is missing or not executable").arg(program));
        return;
    }
    if (!QProcess::startDetached(program, {}, folder))
        Report(QStringLiteral("The program %1 could not be started").arg(program));
}

}  // namespace

bool InstallProgramFile(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    mode_t mode = 0755;
    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) == 0)
        mode = (old.st_mode & 07777) | S_IXUSR;
    const QByteArray temp = QFile::encodeName(target + QStringLiteral(".kuv-update.tmp"));
    // The temporary file sits next to the target, so the rename below stays on one filesystem.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("Cannot write %1: %2").arg(QFile::decodeName(temp), Errno());
        return false;
    }
    // fsync puts the data on disk before the name points at it; && stops at the first failing
    // call, so errno still belongs to that call.
    bool ok = WriteAll(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (!ok)
        *error = QStringLiteral("Cannot write %1: %2").arg(QFile::decodeName(temp), Errno());
    if (::close(fd) != 0 && ok) {
        ok = false;
        *error = QStringLiteral("Cannot write %1: %2").arg(QFile::decodeName(temp), Errno());
    }
    // rename replaces the target in one step; on any failure the temporary file is unlinked and
    // the target stays as it was.
    if (ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        *error = QStringLiteral("Cannot replace %1: %2").arg(target, Errno());
    }
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

int UpdateHelperMain(const QStringList& args, const QString& ownFolder, const UpdateHelperOptions& options)
{
    // Any other argument list does nothing and exits with 0.
    if (args.size() != 1 || args.front() != QLatin1String(kUpdateMarker))
        return 0;

    const QString download = QDir::current().absoluteFilePath(QString::fromLatin1(kDownloadFileName));
    const QString signature = QDir::current().absoluteFilePath(QString::fromLatin1(kSignatureFileName));
    const QString program = QDir(ownFolder).absoluteFilePath(QString::fromLatin1(kProgramFileName));

    // The download was checked before the helper started; it is checked
    // again in case it was changed meanwhile.
    QString error;
    QString publicKey;
    // The key comes from the helper's own settings; on a bad signature the old program is started
    // again, unchanged.
    if (!LoadUpdatePublicKey(&publicKey, &error) || !VerifyUpdateFile(download, signature, publicKey, &error)) {
        Report(QStringLiteral("The update %1 was not installed: %2").arg(download, error));
        StartProgram(program, ownFolder);
        return 0;
    }

    // The new program could not take the instance lock while the client
    // still closes; it would only bring the old one to the front.
    if (!WaitForClientEnd(options))
        Report(QStringLiteral("The client program was still running; installing anyway"));

    bool installed = false;
    // Installing is retried up to options.attempts times, options.retryDelayMs apart, the first
    // time without a delay.
    for (int attempt = 0; attempt < options.attempts && !installed; ++attempt) {
        if (attempt > 0)
            QThread::msleep(options.retryDelayMs);
        installed = InstallProgramFile(download, program, &error);
    }
    // Removed only after success; after a failure both stay for the next attempt and the report.
    if (installed) {
        QFile::remove(download);
        QFile::remove(signature);
    } else {
        Report(QStringLiteral("The update %1 was not installed (it is kept): %2").arg(download, error));
    }
    // Started in every case past the signature check, so the user gets a program back.
    StartProgram(program, ownFolder);
    return 0;
}
