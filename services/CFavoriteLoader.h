// The worker that fills the navigation trees after a login and sets every
// session of the user connecting, so that the user-interface thread stays
// free. It never touches a widget: the trees get their nodes and the
// sessions their connect as posted messages, in this order: the user's
// favourites, then for each session of the view's list (in list order) its
// DVR node and its connect of the login sequence.
//
// The session list is taken when the loader starts (on the user-interface
// thread); the thread reads nothing of the view. Stop (and the destructor)
// ends it after the entry it is posting.
#pragma once

#include "platform/CWorkerThread.h"
#include "platform/WinTypes.h"

#include <vector>

class MainViewState;

// To the tree panel: add the favourites of a user (wParam the user's INDEX).
constexpr UINT UM_TREE_ADD_FAVORITES = WM_USER + 290;
// To the tree panel: add a DVR's node (wParam the DVR's INDEX).
constexpr UINT UM_TREE_ADD_DVR_NODE = WM_USER + 291;

class CFavoriteLoader {
public:
    // Starts the thread for the user's sessions of the view; the nodes go
    // to the tree panel's message target.
    CFavoriteLoader(MainViewState* view, HWND treePanel, int user);
    // Clears the run flag and waits for the thread.
    ~CFavoriteLoader();
    CFavoriteLoader(const CFavoriteLoader&) = delete;
    CFavoriteLoader& operator=(const CFavoriteLoader&) = delete;

    void Stop();
    // True until the thread has ended.
    bool IsRunning() const { return m_thread.IsRunning(); }
    // A pause before each entry (tests that stop a running loader).
    static void SetEntryPause(unsigned ms);

private:
    struct Entry {
        int dvrIndex;
        HWND session;
    };
    static void Run(CWorkerThread::Control& control, HWND treePanel, int user, const std::vector<Entry>& entries);

    HWND m_treePanel = 0;
    int m_user = -1;
    std::vector<Entry> m_entries;
    CWorkerThread m_thread{"favourite loader"};
};
