/*
 * Checks that a name is a regular file before opening it for reading, then checks the opened
 * descriptor again. Any refusal closes what was opened and returns -1 or false with errno set.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsRegularFile(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

int OpenRegularFileForReading(const char* path)
{
    struct stat info {};
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    if (::stat(path, &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting if the name has become a FIFO, and O_NOCTTY stops a
    // terminal from becoming the controlling one.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    // fstat checks the object actually opened, not the name; clearing O_NONBLOCK afterwards makes
    // reads block normally.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool OpenRegularFile(QFile& file, const QString& path)
{
    const int fd = OpenRegularFileForReading(QFile::encodeName(path).constData());
    if (fd < 0)
        return false;
    // QFile did not take the descriptor, so it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
