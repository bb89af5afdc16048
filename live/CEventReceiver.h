// The event receiver: stores DVR events in the local event list
// (EVENT_LIST_TABLE of KUVEVENT.MDB) through the view's open event table.
// Two sources feed it: the events DVRs push to the event listener (TCP
// 2712), and the event texts that logged-in DVRs send on their control
// connections, handed over by the sessions.
//
// It is an application session that never connects: it owns the event
// listener and keeps the list of registered DVRs (DVR_TABLE). A push is
// taken only when the DVR with the record's MAC is registered and the push
// comes from that DVR's address (the dotted address of its row, the address
// its name resolves to, or the address its session is connected to), and
// only at a bounded rate per sender; anything else is dropped.
//
// Rows wait in a queue and are written when the posted UM_FLUSH_EVENTS
// arrives: an event after a quiet spell is written at once, and while events
// keep coming they are written together at most every kFlushIntervalMs, so a
// burst costs a few commits, not one each. One turn of the thread writes at
// most kFlushBatchRows rows, in one transaction, and stops early once it has
// taken kFlushBudgetMs; what is left waits for the next turn (posted at
// once), so that a storm of events never keeps the window from answering.
// INDEX
// counts on from the highest INDEX in the table, whatever the clocks do
// (read through the table's index on INDEX, not by reading the rows).
// The table keeps at most kMaxRows rows: the oldest kDeleteRows go first
// when it is full, kDeleteChunkRows of them a turn, and rows wait meanwhile
// until there is room for them.
//
// A DVR that pushes faster than its limit loses the pushes over it; each
// such burst is told once in the operation log with the number of pushes
// lost, when the DVR has kept within its limit for kDropQuietMs (or every
// kDropReportMs while the burst goes on).
//
// Everything runs on the user-interface thread.
#pragma once

#include "services/CAppDvrSession.h"

#include "db/DbTables.h"
#include "dvrlib/DvrRecords.h"
#include "lang/ClientLogEntry.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CEventReceiver : public CAppDvrSession {
public:
    static constexpr LONG kMaxRows = 0x80000;
    static constexpr LONG kDeleteRows = 10000;
    static constexpr LONG kDeleteChunkRows = 2000;
    // Rows waiting beyond this are dropped (the table cannot keep up).
    static constexpr std::size_t kMaxPending = 100000;
    // The pushed-event sub-code of the known kinds.
    static constexpr int kKnownPushSub = 25;
    // Rows one turn of the thread writes at most, and the time after which
    // it stops writing (it writes at least one row).
    static constexpr std::size_t kFlushBatchRows = 500;
    static constexpr DWORD kFlushBudgetMs = 20;
    // A burst of pushes over a DVR's limit ends when none was lost for this
    // long; a burst that goes on is told this often.
    static constexpr DWORD kDropQuietMs = 1000;
    static constexpr DWORD kDropReportMs = 60000;

    // Per sender address: pushes taken per second, and at once.
    struct Settings {
        double pushesPerSecond = 50;
        double pushBurst = 200;
    };
    static void SetSettings(const Settings& settings);
    static Settings GetSettings();

    // Writes through table (the view's, kept open on this thread); owner
    // is the main view's window.
    CEventReceiver(CEventListTable& table, HWND owner);
    // Writes what still waits.
    ~CEventReceiver() override;

    int UserDefine(int id, int group, int sub, int p1, int p2, LPARAM p3) override;

    // Reads the registered DVRs' MACs (distinct, ascending) and addresses;
    // names are resolved in the background. Returns the number of MACs.
    int LoadRegisteredMacs();
    // Loads the list and starts the event listener; false when the
    // listener cannot listen (event texts are stored all the same).
    bool Start();
    // A pushed event of this kind (with its flags) from peer (host order);
    // false when it was dropped.
    bool StoreAlarmEvent(DWORD peer, int kind, const DvrStatusRecord& record);
    // An event text of the logged-in session with this id.
    void QueueEventRecord(int sessionId, const char* text);
    // Writes the waiting rows; with reopen the event table is first closed,
    // KUVEVENT.MDB compacted and the table opened again.
    void FlushEventRecords(bool reopen);

    // The row of a pushed event (INDEX and EVENT_DESC left empty).
    static void BuildPushedRow(int kind, const DvrStatusRecord& record, const QDateTime& now, EventListRecord* row);
    // The row of a DVR event text (at least 8 bytes readable; EVENT_DESC
    // left empty); false for a text that is no event of a known kind.
    static bool BuildTextRow(const char* text, const DvrInfoRecord& info, const QDateTime& now, EventListRecord* row);
    // The camera titles of the channels in mask, lowest first, joined by
    // ", ", from the session of the view that has this MAC; empty without.
    static QString ChannelTitles(const BYTE* mac, WORD mask);

    const std::vector<int>& RegisteredMacs() const { return m_registeredMacs; }
    std::size_t PendingCount() const { return m_pending.size(); }
    // Pushes dropped since the start (unknown, spoofed or too fast).
    int DroppedPushes() const { return m_droppedPushes; }
    // Rows written since the start.
    long StoredRows() const { return m_storedRows; }
    // The most rows one turn has written since the start.
    std::size_t LargestBatch() const { return m_largestBatch; }
    WORD ListenerPort() const;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct ResolveJob;
    struct Bucket {
        double tokens = 0;
        DWORD tick = 0;
        // The burst of pushes lost over the limit: how many, since when,
        // and the last one.
        int dropped = 0;
        DWORD dropStart = 0;
        DWORD lastDrop = 0;
    };
    // Posted to itself when background name lookups are done.
    static constexpr UINT kResolvedMessage = WM_USER + 271;
    // Rows the table did not take are tried again after this pause.
    static constexpr UINT kRetryTimer = 1300;
    static constexpr UINT kRetryMs = 5000;
    // Rows that come soon after a write wait for the next one.
    static constexpr UINT kFlushTimer = 1301;
    static constexpr DWORD kFlushIntervalMs = 250;
    // Looks for bursts of lost pushes that have ended while one is open.
    static constexpr UINT kDropTimer = 1302;
    static constexpr UINT kDropCheckMs = 250;

    bool IsKnownSender(int mac, DWORD peer) const;
    bool TakeToken(DWORD peer, int mac);
    void Enqueue(EventListRecord row);
    // Writes one batch of the waiting rows; false when the table took none.
    bool StoreBatch();
    // Tells the bursts of lost pushes that have ended (all with force).
    void ReportDropBursts(bool force);
    // The operation-log row of a burst of count pushes lost.
    ClientLogEntry DropRow(DWORD peer, int mac, int count) const;
    void OnResolved(WPARAM generation);
    void UpdateListenerPeers();
    bool EnsureTableOpen();
    // The highest INDEX of the table + 1, 0 when empty.
    std::int32_t ReadNextIndex();
    void DropPush(const char* why, DWORD peer);

    CEventListTable& m_table;
    std::vector<int> m_registeredMacs;
    // (MAC value, address) pairs of the registered DVRs.
    std::vector<std::pair<int, DWORD>> m_addresses;
    // The registered DVRs' names by MAC value (the first row's).
    std::map<int, QString> m_names;
    std::deque<EventListRecord> m_pending;
    bool m_flushPosted = false;  // a flush is posted or its timer runs
    DWORD m_lastFlushTick = 0;
    std::int32_t m_nextIndex = -1;  // -1: read from the table first
    unsigned long long m_indexLayout = 0;  // the table's layout it was read in
    // Per sender: its address and the MAC it pushes as.
    std::map<std::pair<DWORD, int>, Bucket> m_buckets;
    // The last address each name resolved to, used until a new lookup ends.
    std::map<QString, DWORD> m_resolvedNames;
    int m_droppedPushes = 0;
    long m_storedRows = 0;
    std::size_t m_largestBatch = 0;
    LONG m_deleteLeft = 0;  // of the oldest rows being deleted
    unsigned m_resolveGeneration = 0;
    std::shared_ptr<ResolveJob> m_resolveJob;
};
