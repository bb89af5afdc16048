// Timing tool: the Event Information page over a large event list. A data
// folder of its own (a temporary one) holds the program's databases with
// ROWS stored events (default 500000). Measures, on the offscreen platform:
//   open    the view's event table opened (done once at the program's start)
//   page    the page created, its list filled and scrolled to the newest
//           row, and the list painted
//   scroll  the list scrolled to the oldest row and back to the newest,
//           painted after each
//   event   one more row stored by another connection and the page told
//   batch   the event receiver's stored batches of 1 and of 50 pushed events
//           with the page open, as the user-interface thread meets them:
//           "store" is the receiver's write of the batch, "page" the page
//           taking in its rows and the list painted (median and worst of
//           BATCHES batches each)
//
// Usage: kuv_event_list_bench [ROWS] [BATCHES]
#include "db/DatabaseLayer.h"
#include "db/DbTables.h"
#include "dvrlib/CEventListener.h"
#include "live/CEventReceiver.h"
#include "live/CKUVView.h"
#include "panels/CEventInfoList.h"
#include "panels/CEventInfoPanel.h"
#include "services/AppGlobals.h"
#include "services/DatabasePreparation.h"
#include "services/ViewMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Rows of every kind, a second apart, over several days.
bool Fill(long rows)
{
    CDbSession session;
    if (FAILED(OpenDatabase(DatabasePath(QString::fromLatin1(EVENT_DB_FILE)), DatabasePassword(), session)))
        return false;
    return SUCCEEDED(session.ExecuteNative(
        QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                       "INSERT INTO EVENT_LIST_TABLE (\"INDEX\", LOCAL_DATE, LOCAL_TIME, REMOTE_DATE, REMOTE_TIME, EVENT_TYPE, "
                       "HW_MODEL, MOTION_CHANNEL, CAMERA_STATUS, EVENT_DESC) "
                       "SELECT x, 46000 + x / 86400, (x % 86400) / 86400.0, 46000 + x / 86400, (x % 86400) / 86400.0, "
                       "16 + (x % 3), 1024, 1 << (x % 16), 65535, 'CAM ' || (x % 16 + 1) FROM n")
            .arg(rows - 1)));
}

// The DVR whose pushes the receiver takes: registered with its address.
constexpr DWORD kDvrAddress = 0x7F000001u;
const BYTE kDvrMac[3] = {0xA1, 0xB2, 0xC3};

bool RegisterDvr()
{
    CDvrTable table;
    if (FAILED(table.Open()))
        return false;
    table.Rec() = DvrRecord{};
    SetFieldText(table.m_DvrName, QStringLiteral("Bench"));
    SetFieldText(table.m_DvrAddr, QStringLiteral("127.0.0.1"));
    SetFieldText(table.m_DvrMac, QStringLiteral("A1B2C3"));
    table.m_DvrPort = 2710;
    return SUCCEEDED(table.Insert());
}

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures Summary(std::vector<double> ms)
{
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

double Ms(QElapsedTimer& timer)
{
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::max(1L, std::atol(argv[1])) : 500000;
    const int batches = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;

    QTemporaryDir home;
    qputenv("KUV_HOME", home.path().toUtf8());
    if (!EnsureLogDatabase() || !EnsureDvrDatabase() || !EnsureEventDatabase() || !Fill(rows) || !RegisterDvr()) {
        std::fprintf(stderr, "the databases cannot be prepared\n");
        return 1;
    }

    CKUVView view;
    view.show();
    QElapsedTimer timer;
    timer.start();
    if (FAILED(view.m_eventListTable.Open())) {
        std::fprintf(stderr, "the event list cannot be opened\n");
        return 1;
    }
    const double open = Ms(timer);
    view.CountEventRecords();
    const double count = Ms(timer);

    view.m_functionMode = 3;
    view.ShowEventInfoPage();
    auto* page = dynamic_cast<CEventInfoPanel*>(view.m_openPage.data());
    CEventInfoList* list = page->List();
    app.processEvents();
    list->viewport()->grab();
    const double shown = Ms(timer);
    const int selected = list->SelectedRow();

    list->scrollToTop();
    list->viewport()->grab();
    list->SelectRow(list->ItemCount() - 1);
    list->viewport()->grab();
    const double scroll = Ms(timer);

    {
        CEventListTable table;
        table.Open(QStringLiteral("SELECT * FROM EVENT_LIST_TABLE WHERE 0"));
        table.Rec() = EventListRecord{};
        table.m_Index = std::int32_t(rows);
        table.m_LocalDate.SetDate(2030, 1, 1);
        table.m_EventType = 17;
        table.Insert();
    }
    timer.restart();
    page->OnEventsStored();
    list->viewport()->grab();
    const double event = Ms(timer);

    const int afterEvent = list->SelectedRow();

    // Pushed events stored by the receiver through the view's table, in
    // batches; the page takes in each batch as the posted message tells it.
    GlobalOptions.m_SaveAac = 1;
    CEventReceiver::Settings limits;
    limits.pushesPerSecond = 1e9;
    limits.pushBurst = 1e9;
    CEventReceiver::SetSettings(limits);
    CEventListener::Settings listener;
    listener.address = INADDR_LOOPBACK_HOST;
    listener.port = 0;
    CEventListener::SetSettings(listener);
    CEventReceiver receiver(view.m_eventListTable, view.GetSafeHwnd());
    receiver.Start();
    DvrStatusRecord record{};
    std::copy(kDvrMac, kDvrMac + 3, record.mac);
    record.motionMask = 1;
    Figures store[2];
    Figures taken[2];
    const int sizes[2] = {1, 50};
    for (int s = 0; s < 2; ++s) {
        std::vector<double> storeMs;
        std::vector<double> pageMs;
        for (int b = 0; b < batches; ++b) {
            app.processEvents();
            for (int n = 0; n < sizes[s]; ++n)
                receiver.StoreAlarmEvent(kDvrAddress, 18, record);
            timer.restart();
            receiver.FlushEventRecords(false);
            storeMs.push_back(Ms(timer));
            page->OnEventsStored();
            list->viewport()->grab();
            pageMs.push_back(Ms(timer));
        }
        store[s] = Summary(storeMs);
        taken[s] = Summary(pageMs);
    }

    std::printf("rows %ld, list %d, selected %d -> %d -> %d\n", rows, list->ItemCount(), selected, afterEvent, list->SelectedRow());
    std::printf("count %.1f ms\n", count);
    std::printf("open %.1f ms, page %.1f ms (open + page %.1f ms), scroll %.1f ms, event %.1f ms\n", open, shown, open + shown, scroll,
                event);
    for (int s = 0; s < 2; ++s)
        std::printf("batch of %d: store %.1f ms (worst %.1f), page %.1f ms (worst %.1f), %d batches\n", sizes[s], store[s].median,
                    store[s].worst, taken[s].median, taken[s].worst, batches);
    return 0;
}
