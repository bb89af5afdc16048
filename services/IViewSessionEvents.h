// What an application session tells the main view: a connection, the
// status and configuration of the DVR in Control mode, the end of a
// playback, a signature check's progress, an event and its live view, the
// DVR log download. Implemented by the view; user-interface thread unless
// told.
#pragma once

class CTextSkinButton;
class ILogDownloadQueue;
struct DvrConfigBlock;
struct DvrStatusRecord;
struct SessionEntry;

class IViewSessionEvents {
public:
    virtual ~IViewSessionEvents() = default;
    virtual void OnActiveSessionConnected(int sessionId) = 0;
    // The session's login has ended (a logout or a loss): its pictures and
    // its cameras' control have stopped.
    virtual void OnSessionLoggedOut(int sessionId) = 0;
    virtual void OnStatusPart(const DvrStatusRecord* status) = 0;
    virtual void OnConfigBlock(const DvrConfigBlock* block) = 0;
    virtual void ResetPlaybackState() = 0;
    // Any thread.
    virtual void SetSignatureProgress(int percent) = 0;
    virtual void ReloadEventReceiverMacs() = 0;
    // A DVR event whose action asks for live view; false when it is shown
    // nowhere.
    virtual bool RouteEventLiveView(SessionEntry* entry, const char* text, int seconds) = 0;
    // A tab of the mode panels (0 View Screen, 1 E-Map Screen, 2 Event
    // Information).
    virtual CTextSkinButton& PanelTab(int tab) = 0;
    // Hands an event record to the event receiver for the event list;
    // dropped while there is no receiver.
    virtual void QueueEventRecord(int sessionId, const char* rawText) = 0;
    // The daily DVR log download's queue, null while there is none.
    virtual ILogDownloadQueue* LogDownloadQueue() = 0;
    // Marks the DVR in the DVR tree while its log is downloaded.
    virtual void SetLogDownloadMark(int dvrIndex, bool running) = 0;
};
