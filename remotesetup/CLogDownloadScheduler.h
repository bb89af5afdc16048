// The background DVR log download: a queue of session ids (the same id may
// stand more than once) from which one event-log download at a time is
// started. A hidden child window of the main view ("BACKUPWND", id 1234).
//
// About once a second the worker thread asks the window for a pass; the
// pass runs on the user-interface thread, where it reads the view (the
// tree's selected node, the page shown, the Segment Save dialog), and starts
// the first queued session whose DVR the operator is not working with in
// the Log Viewer or a segment save. With no node selected nothing starts.
// A started session stays queued until its download stops: a complete or
// failed one leaves the queue, one that ended without a result (the DVR did
// not answer) goes to the back of the queue, so the DVRs behind it have
// their turn, and leaves it after kMostRetries such ends in a row.
#pragma once

#include "services/ILogDownloadQueue.h"

#include "platform/CLock.h"
#include "platform/CMessageTarget.h"
#include "platform/CWorkerThread.h"

#include <QWidget>

#include <atomic>
#include <map>
#include <vector>

// To the scheduler (sent): lParam a session id to queue.
constexpr UINT UM_LOG_QUEUE_ADD = WM_USER + 100;
// To the scheduler: a session's download stopped (wParam keep queued,
// lParam the session id).
constexpr UINT UM_LOG_QUEUE_REMOVE = WM_USER + 264;
// To the scheduler from a pass: start the download of lParam's session.
constexpr UINT UM_SCHEDULE_LOG_DOWNLOAD = WM_USER + 201;

class CLogDownloadScheduler : public QWidget, public CMessageTarget, public ILogDownloadQueue {
public:
    static constexpr int kControlId = 1234;
    static constexpr unsigned kPassMs = 1000;
    static constexpr int kMostRetries = 3;

    // What a pass needs of the view, read on the user-interface thread.
    struct ViewState {
        bool nodeSelected = false;
        // The session id of the selected node's DVR (-1 for a node of none).
        int selectedSession = -1;
        // The operator works with that DVR's log or recordings: the Log
        // Viewer is shown or the Segment Save dialog is open.
        bool selectedBusy = false;
    };

    // A hidden child of parent; the worker starts at once.
    explicit CLogDownloadScheduler(QWidget* parent);
    // Stops the worker and empties the queue.
    ~CLogDownloadScheduler() override;

    void AddSession(int sessionId) override;
    // Finds the first entry of the id (none: nothing happens); unless keep
    // it is removed; when it is the download in progress, that mark is
    // cleared.
    void RemoveSession(bool keep, int sessionId) override;
    // The download of the id ended without a result: its first entry goes
    // to the back of the queue; after kMostRetries such ends in a row every
    // entry of the id leaves it (the next login or date change queues it
    // again). When it is the download in progress, that mark is cleared.
    void RetryLater(int sessionId) override;
    void Clear();

    // One pass with the view as it stands; the id started or -1.
    int RunPass();
    // The queue position a pass starts with this view state, or -1.
    static int PickEntry(const std::vector<int>& queue, const ViewState& view);

    std::vector<int> Queue() const;
    bool IsBusy() const { return m_busy.load(); }
    int CurrentSession() const { return m_current.load(); }

    // The pass period (tests shorten it); 0 restores kPassMs.
    static void SetPassPeriod(unsigned ms);

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr UINT kPassMessage = WM_USER + 202;

    void OnStartDownload(int sessionId);
    ViewState ReadViewState() const;

    mutable CLock m_lock;
    std::vector<int> m_queue;
    // Ends without a result in a row, by session id.
    std::map<int, int> m_retries;
    std::atomic<bool> m_busy{false};
    std::atomic<int> m_current{-1};
    std::atomic<bool> m_passPosted{false};
    CWorkerThread m_worker{"log scheduler"};
};
