// The worker thread that keeps the program's database files small: for each
// file it reads how much a compaction would free, and compacts only those
// that gain enough (CDbCompaction), one after the other: in place where the
// file can, else through a copy. A copy it cannot put in place because a
// connection holds the file is parked, and the owner of that connection is
// told to let go and commit it on its own thread. A replacement of a file
// that waits for the file (CDbSession::BeginReplace with a wait) makes the
// worker let go of it at its next step and leave it for this run.
#pragma once

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CDbCompactor {
public:
    // Called on the worker with the path of a file whose compacted copy is
    // parked (CDbCompaction::CommitParked puts it in place).
    using ParkedHandler = std::function<void(const QString& path)>;
    // Attempts of a copy that writes to the file spoil, and the pause between.
    static constexpr int kAttempts = 3;
    static constexpr int kRetryMs = 2000;
    // Tries to put a copy in place before it is parked, and the pause between.
    static constexpr int kCommitTries = 5;
    static constexpr int kCommitRetryMs = 20;

    explicit CDbCompactor(ParkedHandler parked);
    // Stops a run between two steps and waits for the worker.
    ~CDbCompactor();
    CDbCompactor(const CDbCompactor&) = delete;
    CDbCompactor& operator=(const CDbCompactor&) = delete;

    // Starts a run over the files after delayMs; false (nothing started)
    // while a run is under way.
    bool Start(const QStringList& paths, const QString& password, int delayMs = 0);
    bool IsRunning() const { return m_running.load(); }
    // Waits for the run to end; false when it still runs after timeoutMs.
    bool Wait(int timeoutMs);
    void Stop();

    // Results of the last run, for the curious: files compacted, files
    // skipped for too little gain.
    int Compacted() const { return m_compacted.load(); }
    int Skipped() const { return m_skipped.load(); }
    // Runs started so far.
    int Runs() const { return m_runs.load(); }

private:
    void Run(QStringList paths, QString password, int delayMs);
    void CompactFile(const QString& path, const QString& password);
    // Sleeps unless stopped meanwhile; false when stopped.
    bool Pause(int ms);
    void Join();

    ParkedHandler m_parked;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_compacted{0};
    std::atomic<int> m_skipped{0};
    std::atomic<int> m_runs{0};
};
