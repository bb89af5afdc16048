// The view's clock and bit-rate timers: the daily work once on the first tick
// of a new date, the clock label in the chosen formats, and one bit rate
// without a selected DVR, two with one; the event live view's countdown.
#include "AppSessionTestSupport.h"

#include "controls/TreeItemData.h"
#include "services/AppGlobals.h"

#include <QRegularExpression>

namespace {

class ViewTimersTest : public ViewSessionTest {};

TEST_F(ViewTimersTest, TheDailyWorkRunsOnceOnTheFirstTickOfANewDate)
{
    GlobalOptions.m_DateFmt = 8;
    GlobalOptions.m_TimeFmt = 2;
    view->m_clockDate = QDateTime(QDate(2024, 3, 7), QTime(23, 59, 59));
    struct Row {
        QDateTime now;
        bool dailyWork;
        const char* label;
    } const rows[] = {
        {QDateTime(QDate(2024, 3, 7), QTime(23, 59, 59, 500)), false, "07-Mar-2024 23:59:59"},
        {QDateTime(QDate(2024, 3, 8), QTime(0, 0, 0)), true, "08-Mar-2024 00:00:00"},
        {QDateTime(QDate(2024, 3, 8), QTime(0, 0, 0, 500)), false, "08-Mar-2024 00:00:00"},
        // The time changed within the day.
        {QDateTime(QDate(2024, 3, 8), QTime(15, 0, 0)), false, "08-Mar-2024 15:00:00"},
        {QDateTime(QDate(2024, 3, 8), QTime(6, 0, 0)), false, "08-Mar-2024 06:00:00"},
        // The date set back.
        {QDateTime(QDate(2024, 3, 1), QTime(6, 0, 0)), true, "01-Mar-2024 06:00:00"},
        {QDateTime(QDate(2024, 3, 1), QTime(6, 0, 1)), false, "01-Mar-2024 06:00:01"},
    };
    // The daily work is a run of the compaction worker.
    auto runs = [this] { return view->m_compactor ? view->m_compactor->Runs() : 0; };
    for (const Row& r : rows) {
        const int before = runs();
        view->OnClockTick(r.now);
        EXPECT_EQ(runs() != before, r.dailyWork) << r.label;
        if (view->m_compactor) {
            ASSERT_TRUE(view->m_compactor->Wait(20000));
        }
        EXPECT_EQ(view->m_clockLabel.GetText(), QString::fromLatin1(r.label));
        EXPECT_EQ(view->m_clockDate, r.now);
    }
}

TEST_F(ViewTimersTest, TheBitRateLabelNamesTheSelectedDvrsShare)
{
    DvrSimConfig config;
    CAppDvrSession* session = LoggedInSession(71, config);
    const QRegularExpression one(QStringLiteral("^\\d+ Kbps$"));
    const QRegularExpression two(QStringLiteral("^\\d+ Kbps / \\d+ Kbps$"));

    view->m_bitRateTick = 0;
    view->OnBitRateTick(1000);
    EXPECT_EQ(view->m_bitRateLabel.GetText(), QString());
    view->OnBitRateTick(3000);
    EXPECT_TRUE(one.match(view->m_bitRateLabel.GetText()).hasMatch()) << view->m_bitRateLabel.GetText().toStdString();

    TreeItemData node = DvrNode(session);
    view->SetCurrentNode(&node, nullptr);
    view->OnBitRateTick(5000);
    EXPECT_TRUE(two.match(view->m_bitRateLabel.GetText()).hasMatch()) << view->m_bitRateLabel.GetText().toStdString();
    view->SetCurrentNode(nullptr, nullptr);
}

TEST_F(ViewTimersTest, TheEventLiveViewEndsWhenItsSecondsRunOut)
{
    view->m_eventViewActive = true;
    view->m_eventViewSecondsLeft = 2;
    view->m_eventObject = std::make_unique<QByteArray>("event");
    view->OnTimer(CKUVView::kEventViewTimer);
    EXPECT_TRUE(view->m_eventViewActive);
    EXPECT_EQ(view->m_eventViewSecondsLeft, 1);
    view->OnTimer(CKUVView::kEventViewTimer);
    EXPECT_FALSE(view->m_eventViewActive);
    EXPECT_EQ(view->m_eventObject, nullptr);
}

}  // namespace
