// What an application session hands to the Log Viewer page open over the
// panes: the DVR's refusal and the log pages its text saver asked for.
#pragma once

class CAppDvrSession;
struct DvrLogPaging;

class IDvrLogPageHook {
public:
    virtual ~IDvrLogPageHook() = default;
    // The DVR refused the log.
    virtual void OnNotAuthorized() = 0;
    // A page of the session's log; true when the page's running text saver
    // took it.
    virtual bool TakeLogRecords(const CAppDvrSession* session, int pageNumber, int pageCount, const DvrLogPaging& page) = 0;
};
