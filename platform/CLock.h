// A recursive lock and its scope guard.
#pragma once

#include <mutex>

class CLock {
public:
    void Lock() { m_mutex.lock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    // The mutex is recursive, so a thread holding it may lock it again, but it must Unlock once
    // per Lock before another thread gets it.
    std::recursive_mutex m_mutex;
};

class CAutoLock {
public:
    explicit CAutoLock(CLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CAutoLock() { m_lock.Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CLock& m_lock;
};
