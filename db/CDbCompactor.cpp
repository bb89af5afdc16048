#include "db/CDbCompactor.h"

#include "db/CDbCompaction.h"
#include "db/CDbSession.h"

#include <QFileInfo>

#include <chrono>
#include <memory>

CDbCompactor::CDbCompactor(ParkedHandler parked) : m_parked(std::move(parked)) {}

CDbCompactor::~CDbCompactor()
{
    Stop();
}

bool CDbCompactor::Start(const QStringList& paths, const QString& password, int delayMs)
{
    if (m_running.load())
        return false;
    Join();
    m_stop = false;
    m_running = true;
    m_compacted = 0;
    m_skipped = 0;
    ++m_runs;
    m_thread = std::thread(&CDbCompactor::Run, this, paths, password, delayMs);
    return true;
}

bool CDbCompactor::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_running.load(); });
}

void CDbCompactor::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    Join();
}

void CDbCompactor::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool CDbCompactor::Pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void CDbCompactor::Run(QStringList paths, QString password, int delayMs)
{
    if (delayMs <= 0 || Pause(delayMs))
        for (const QString& path : paths) {
            if (m_stop.load())
                break;
            CompactFile(path, password);
        }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    m_wake.notify_all();
}

void CDbCompactor::CompactFile(const QString& path, const QString& password)
{
    if (!QFileInfo::exists(path))
        return;
    const quint64 replacements = CDbSession::ReplaceCount(path);
    CDbCompaction::Space space;
    if (FAILED(CDbCompaction::ReadSpace(path, password, &space)) || !CDbCompaction::IsWorthwhile(space)) {
        ++m_skipped;
        return;
    }
    // A replacement of the file waiting for it (the setup's commit of its
    // work copy) goes first: the compaction lets go of the file between two
    // steps and leaves it for this run; so it does when a replacement ran
    // meanwhile (its next connection waited for it).
    const auto keepGoing = [this, &path, replacements] {
        return !m_stop.load() && !CDbSession::IsReplaceWaiting(path) && CDbSession::ReplaceCount(path) == replacements;
    };
    if (space.inPlace) {
        if (SUCCEEDED(CDbCompaction::ReleaseFreePages(path, password, keepGoing)))
            ++m_compacted;
        return;
    }
    // A copy parked earlier and never taken is out of date by now.
    CDbCompaction::DropParked(path);
    auto compaction = std::make_shared<CDbCompaction>(path, password);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const HRESULT hr = compaction->Prepare(keepGoing);
        if (hr == DB_E_FILECHANGED && attempt + 1 < kAttempts && Pause(kRetryMs))
            continue;
        if (FAILED(hr))
            return;
        break;
    }
    // Short-lived connections let go soon; one that stays is its owner's to close.
    for (int attempt = 0; attempt < kCommitTries; ++attempt) {
        const HRESULT hr = compaction->Commit();
        if (SUCCEEDED(hr)) {
            ++m_compacted;
            return;
        }
        if (hr != DB_E_FILEINUSE || !Pause(kCommitRetryMs))
            return;
    }
    CDbCompaction::Park(compaction);
    if (m_parked)
        m_parked(path);
}
