// Timing tool: the Event Information page over a large event list. A data
// folder of its own (a temporary one) holds the program's databases with
// ROWS stored events (default 500000). Measures, on the offscreen platform:
//   open    the view's event table opened (done once at the program's start)
//   page    the page created, its list filled and scrolled to the newest
//           row, and the list painted
//   scroll  the list scrolled to the oldest row and back to the newest,
//           painted after each
//   event   one more row stored and the page told, as the receiver does
//
// Usage: kuv_event_list_bench [ROWS]
#include "app/DatabasePreparation.h"
#include "db/DatabaseLayer.h"
#include "db/DbTables.h"
#include "live/CKUVView.h"
#include "live/ViewMessages.h"
#include "panels/CEventInfoList.h"
#include "panels/CEventInfoPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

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

    QTemporaryDir home;
    qputenv("KUV_HOME", home.path().toUtf8());
    if (!EnsureLogDatabase() || !EnsureDvrDatabase() || !EnsureEventDatabase() || !Fill(rows)) {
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

    std::printf("rows %ld, list %d, selected %d -> %d\n", rows, list->ItemCount(), selected, list->SelectedRow());
    std::printf("count %.1f ms\n", count);
    std::printf("open %.1f ms, page %.1f ms (open + page %.1f ms), scroll %.1f ms, event %.1f ms\n", open, shown, open + shown, scroll,
                event);
    return 0;
}
