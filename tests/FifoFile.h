// A named pipe (FIFO) for tests that a name a user or a peer gives is
// refused when it is not a regular file. Opening a FIFO for reading waits
// for a writer: so that such a test fails instead of hanging, a guard opens
// the FIFO for writing once a reader has waited guardMs, and Released()
// then tells that somebody did wait.
#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoFile {
public:
    explicit FifoFile(const QString& path, int guardMs = 3000) : m_path(path)
    {
        m_valid = ::mkfifo(m_path.toLocal8Bit().constData(), 0600) == 0;
        if (!m_valid)
            return;
        m_guard = std::thread([this, guardMs] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (std::chrono::steady_clock::now() < until)
                    continue;
                // Succeeds only while a reader has the FIFO open (or waits to).
                const int fd = ::open(m_path.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_released = true;
                    ::close(fd);
                }
            }
        });
    }
    ~FifoFile()
    {
        m_stop = true;
        if (m_guard.joinable())
            m_guard.join();
        if (m_valid)
            ::unlink(m_path.toLocal8Bit().constData());
    }
    FifoFile(const FifoFile&) = delete;
    FifoFile& operator=(const FifoFile&) = delete;

    bool Valid() const { return m_valid; }
    const QString& Path() const { return m_path; }
    // A reader had waited on the FIFO and was let go by the guard.
    bool Released() const { return m_released; }

private:
    QString m_path;
    bool m_valid = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::thread m_guard;
};
