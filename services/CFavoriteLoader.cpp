/*
 * Posts, from a worker thread, the messages that fill the navigation trees and start each
 * session's connect after a login. The constructor snapshots each session's DVR index and window
 * handle from the view, and the thread works only on that copy. One pause value, shared by every
 * loader in the process, can slow the posting for tests.
 */
#include "services/CFavoriteLoader.h"

#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/SessionEntry.h"
#include "services/ViewMessages.h"
#include "platform/CMessageTarget.h"

#include <atomic>

namespace {

// Shared by every loader in the process; 0 means no pause.
std::atomic<unsigned> EntryPauseMs{0};

}  // namespace

void CFavoriteLoader::SetEntryPause(unsigned ms)
{
    EntryPauseMs = ms;
}

CFavoriteLoader::CFavoriteLoader(MainViewState* view, HWND treePanel, int user) : m_treePanel(treePanel), m_user(user)
{
    // A null view gives no entries, so only the favourites are posted; sessions without a session
    // object are left out.
    if (view)
        for (const SessionEntry* entry : view->m_sessions)
            if (entry && entry->session)
                m_entries.push_back({entry->dvrIndex, entry->session->GetSafeHwnd()});
    // The body works on its own copies: it never reaches this object.
    m_thread.Start([panel = m_treePanel, user = m_user, entries = m_entries](CWorkerThread::Control& control) {
        Run(control, panel, user, entries);
    });
}

CFavoriteLoader::~CFavoriteLoader()
{
    Stop();
}

void CFavoriteLoader::Stop()
{
    // The stop is requested first so the join waits for one entry at most, bounded at 5000.
    m_thread.RequestStop();
    // The body only posts; it ends within one entry.
    m_thread.Join(5000);
}

void CFavoriteLoader::Run(CWorkerThread::Control& control, HWND treePanel, int user, const std::vector<Entry>& entries)
{
    // A stop requested before the thread ran posts nothing at all.
    if (control.StopRequested())
        return;
    ::PostMessage(treePanel, UM_TREE_ADD_FAVORITES, WPARAM(user), 0);
    for (const Entry& entry : entries) {
        // A Sleep that returns false ends the run before this entry is posted.
        if (const unsigned pause = EntryPauseMs.load(); pause && !control.Sleep(pause))
            return;
        if (control.StopRequested())
            return;
        ::PostMessage(treePanel, UM_TREE_ADD_DVR_NODE, WPARAM(entry.dvrIndex), 0);
        ::PostMessage(entry.session, UM_SESSION_CONNECT, 0, CAppDvrSession::kLoginTrigger);
    }
}
