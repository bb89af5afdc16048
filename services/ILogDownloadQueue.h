// The queue of the daily DVR log download, as the sessions see it.
#pragma once

class ILogDownloadQueue {
public:
    virtual ~ILogDownloadQueue() = default;
    // A session that logged in joins the queue.
    virtual void AddSession(int sessionId) = 0;
    // A session that goes leaves it; keep leaves its place for a later
    // login.
    virtual void RemoveSession(bool keep, int sessionId) = 0;
    // A download that failed is tried again later.
    virtual void RetryLater(int sessionId) = 0;
};
