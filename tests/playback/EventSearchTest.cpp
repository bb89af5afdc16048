// The Event Search tab: the type filter's mask turned into a statement and
// run on a fixture event log, the checks of the filter, the file an event
// links to, and a query that runs on the page's worker and reaches the page
// on the UI thread.
#include "PlaybackTestEntries.h"
#include "TestUtil.h"

#include "playback/CEventSearchPage.h"
#include "playback/CHeaderPaintListCtrl.h"
#include "playback/COpenFileDialog.h"
#include "playback/EventSearchQuery.h"

#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"
#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"
#include "services/DatabasePreparation.h"

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace event_search;

namespace {

constexpr char kMac[] = "0A1B2C";

struct FixtureEvent {
    int type;
    QDate date;
    QTime time;
    const char* text;
};

// One event of each type on 2026-03-10, two more the day after and one the
// month before, stored in a mixed order.
const FixtureEvent kEvents[] = {
    {5121, QDate(2026, 3, 10), QTime(14, 25, 10), "motion"},
    {5120, QDate(2026, 3, 10), QTime(8, 0, 0), "format"},
    {5122, QDate(2026, 3, 10), QTime(9, 0, 0), "sensor"},
    {5123, QDate(2026, 3, 10), QTime(10, 0, 0), "freeze"},
    {5124, QDate(2026, 3, 10), QTime(11, 0, 0), "loss"},
    {5136, QDate(2026, 3, 10), QTime(12, 0, 0), "hx"},
    {5152, QDate(2026, 3, 10), QTime(13, 0, 0), "atm"},
    {5184, QDate(2026, 3, 10), QTime(15, 0, 0), "pos"},
    {5121, QDate(2026, 3, 11), QTime(1, 2, 3), "motion2"},
    {5122, QDate(2026, 3, 11), QTime(0, 0, 1), "sensor2"},
    {5122, QDate(2026, 2, 1), QTime(23, 59, 59), "old"},
};

class EventSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        hadHome = qEnvironmentVariableIsSet("KUV_HOME");
        savedHome = qgetenv("KUV_HOME");
        qputenv("KUV_HOME", (home.path() + QStringLiteral("/")).toUtf8());
        prompt = std::make_shared<CScriptedPrompt>();
        CPrompt::SetHandler(prompt);
    }
    void TearDown() override
    {
        CPrompt::SetHandler(nullptr);
        hadHome ? qputenv("KUV_HOME", savedHome) : qunsetenv("KUV_HOME");
    }
    // The DVR's log database with the fixture events in EVENT_LOG.
    QString MakeEventLog()
    {
        EXPECT_TRUE(EnsureDvrLogDatabase(QString::fromLatin1(kMac)));
        const QString path = DatabasePath(QString::fromLatin1(kMac) + QStringLiteral(".MDB"));
        CDvrLogTable table;
        EXPECT_EQ(table.Open(path, DvrLogTableName(1)), S_OK);
        for (const FixtureEvent& e : kEvents) {
            table.m_Level = 1024;
            table.m_Type = e.type;
            table.m_Value = 0x0005;
            table.m_LogDate = COleDateTime(e.date.year(), e.date.month(), e.date.day(), 0, 0, 0);
            table.m_LogTime.SetTime(e.time.hour(), e.time.minute(), e.time.second());
            table.m_Msec = 0;
            std::memset(table.m_Data, 0, sizeof table.m_Data);
            for (int i = 0; e.text[i]; ++i)
                table.m_Data[i] = char16_t(e.text[i]);
            EXPECT_EQ(table.Insert(), S_OK);
        }
        table.Close();
        return path;
    }
    static QStringList Texts(const Result& result)
    {
        QStringList texts;
        for (const Row& row : result.rows)
            texts << row.text;
        return texts;
    }

    QTemporaryDir home;
    bool hadHome = false;
    QByteArray savedHome;
    std::shared_ptr<CScriptedPrompt> prompt;
};

}  // namespace

TEST_F(EventSearchTest, TheTypeMaskSelectsItsTypesWithinTheDates)
{
    const QString path = MakeEventLog();
    const QDate day(2026, 3, 10);
    const QDate next(2026, 3, 11);
    const struct {
        DWORD mask;
        QDate from, to;
        QStringList expected;
    } cases[] = {
        {0xFFFFFFFFu, day, day, {"format", "sensor", "freeze", "loss", "hx", "atm", "motion", "pos"}},
        {kMaskAll, day, next, {"format", "sensor", "freeze", "loss", "hx", "atm", "motion", "pos", "sensor2", "motion2"}},
        {ItemBit(2), day, next, {"motion", "motion2"}},
        {ItemBit(3), QDate(2026, 1, 1), next, {"old", "sensor", "sensor2"}},
        {ItemBit(1) | ItemBit(8), day, next, {"format", "pos"}},
        {ItemBit(6) | ItemBit(7), day, day, {"hx", "atm"}},
        {ItemBit(4) | ItemBit(5), next, next, {}},
        // "All" cleared but every type set is the same as every type.
        {0x3FC0u, day, day, {"format", "sensor", "freeze", "loss", "hx", "atm", "motion", "pos"}},
        // No type: nothing, and no statement that fails.
        {0, day, next, {}},
        {0x1Fu, day, next, {}},
    };
    for (const auto& c : cases) {
        const Statement statement = SearchStatement(c.mask, c.from, c.to);
        // Dates and types are bound, never written into the text.
        EXPECT_FALSE(statement.text.contains(QStringLiteral("2026"))) << statement.text.toStdString();
        EXPECT_FALSE(statement.text.contains(QStringLiteral("512"))) << statement.text.toStdString();
        const Result result = event_search::Run(path, statement);
        EXPECT_EQ(result.hr, S_OK) << std::hex << c.mask;
        EXPECT_EQ(Texts(result), c.expected) << std::hex << c.mask;
    }
    EXPECT_TRUE(SearchStatement(0, day, day).selectsNothing);

    const Result all = event_search::Run(path, FirstLoadStatement());
    ASSERT_EQ(all.rows.size(), std::size(kEvents));
    EXPECT_EQ(all.rows.front().text, QStringLiteral("old"));
    EXPECT_EQ(all.rows.back().text, QStringLiteral("motion2"));
    EXPECT_EQ(CellText(all.rows.back(), 0), QStringLiteral("2026/03/11"));
    EXPECT_EQ(CellText(all.rows.back(), 1), QStringLiteral("01:02:03"));

    // A missing database fails without being made.
    EXPECT_TRUE(FAILED(event_search::Run(DatabasePath(QStringLiteral("FFFFFF.MDB")), FirstLoadStatement()).hr));
    EXPECT_FALSE(QFile::exists(DatabasePath(QStringLiteral("FFFFFF.MDB"))));
}

TEST_F(EventSearchTest, AStoredTextFillingItsWholeFieldIsReadWithinTheField)
{
    const QString path = MakeEventLog();
    {
        CDvrLogTable table;
        ASSERT_EQ(table.Open(path, DvrLogTableName(1)), S_OK);
        table.m_Type = 5120;
        table.m_LogDate = COleDateTime(2026, 3, 12, 0, 0, 0);
        table.m_LogTime.SetTime(1, 0, 0);
        for (char16_t& c : table.m_Data)
            c = u'x';
        ASSERT_EQ(table.Insert(), S_OK);
    }
    const Result result = event_search::Run(path, SearchStatement(0xFFFFFFFFu, QDate(2026, 3, 12), QDate(2026, 3, 12)));
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_LE(result.rows[0].text.size(), 46);
    EXPECT_EQ(result.rows[0].text, QString(result.rows[0].text.size(), QLatin1Char('x')));
}

TEST_F(EventSearchTest, TypeChecksFollowAllAndAllFollowsTheTypes)
{
    std::array<bool, kTypeItems> checks;
    checks.fill(true);
    DWORD mask = 0xFFFFFFFFu;
    // Motion off: "All" goes off, the other types stay.
    checks[2] = false;
    mask = ApplyTypeToggle(mask, checks, 2);
    EXPECT_FALSE(checks[0]);
    EXPECT_FALSE(IsAll(mask));
    EXPECT_EQ(mask & ItemBit(2), 0u);
    EXPECT_NE(mask & ItemBit(1), 0u);
    // Motion on again: "All" is checked again.
    checks[2] = true;
    mask = ApplyTypeToggle(mask, checks, 2);
    EXPECT_TRUE(checks[0]);
    EXPECT_TRUE(IsAll(mask));
    // "All" off clears everything, on sets everything.
    checks[0] = false;
    mask = ApplyTypeToggle(mask, checks, 0);
    EXPECT_EQ(mask & kMaskAll, 0u);
    for (bool c : checks)
        EXPECT_FALSE(c);
    EXPECT_TRUE(SearchStatement(mask, QDate(2026, 1, 1), QDate(2026, 1, 1)).selectsNothing);
    checks[0] = true;
    mask = ApplyTypeToggle(mask, checks, 0);
    EXPECT_TRUE(IsAll(mask));
    for (bool c : checks)
        EXPECT_TRUE(c);
}

TEST_F(EventSearchTest, AnEventLinksTheFileThatSpansItsTime)
{
    std::vector<FileEntry> entries;
    entries.push_back(MakeTestEntry("EVENING", At(2026, 3, 9, 23), At(2026, 3, 10, 0, 30)));  // crosses midnight
    AddHours(entries, 2026, 3, 10, {13, 14});
    const auto event = [](int type, QTime t, int value = 0) {
        Row row;
        row.date = QDate(2026, 3, 10);
        row.secondOfDay = t.msecsSinceStartOfDay() / 1000;
        row.type = type;
        row.value = value;
        return row;
    };
    const LinkedFile motion = FindLinkedFile(entries, event(5121, QTime(14, 25, 10), 0x0024));
    EXPECT_EQ(motion.name, QStringLiteral("F031014"));
    EXPECT_EQ(motion.seek, 1510);
    EXPECT_EQ(motion.cameraMask, 0x0024u);
    // Only motion events carry cameras; the file's first and last second count.
    const LinkedFile sensor = FindLinkedFile(entries, event(5122, QTime(13, 59, 59), 0x7));
    EXPECT_EQ(sensor.name, QStringLiteral("F031013"));
    EXPECT_EQ(sensor.seek, 59 * 60 + 59);
    EXPECT_EQ(sensor.cameraMask, 0u);
    EXPECT_EQ(FindLinkedFile(entries, event(5122, QTime(14, 0, 0))).name, QStringLiteral("F031014"));
    // No file on the event's date spans it (the one over midnight does not count).
    EXPECT_TRUE(FindLinkedFile(entries, event(5121, QTime(0, 10, 0))).name.isEmpty());
    EXPECT_TRUE(FindLinkedFile(entries, event(5121, QTime(15, 0, 0))).name.isEmpty());
    // A negative stored value is a 16-bit camera mask, never more.
    EXPECT_EQ(FindLinkedFile(entries, event(5121, QTime(14, 0, 1), -1)).cameraMask, 0xFFFFu);
}

TEST_F(EventSearchTest, WithoutALogDatabaseTheQueryReportsTheOpenErrorOnTheUiThread)
{
    COpenFileDialog dialog(COpenFileDialog::kEventSearchTab, nullptr);
    CEventSearchPage page(&dialog, nullptr);
    EXPECT_TRUE(page.IsQueryRunning());
    EXPECT_FALSE(page.SearchButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !page.IsQueryRunning(); }));
    const QList<PromptQuestion> questions = prompt->Questions();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].caption, QStringLiteral("DATABASE OPEN ERROR"));
    EXPECT_TRUE(questions[0].text.startsWith(QStringLiteral("Can't open log database file- ")));
    EXPECT_EQ(questions[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(page.SearchButton()->isEnabled());
    EXPECT_EQ(page.List()->ItemCount(), 0);
    EXPECT_EQ(page.Mode(), CEventSearchPage::kSearch);
    EXPECT_TRUE(page.GetSelectedFile().isEmpty());
    // The empty list shows its hint in black on white.
    page.List()->resize(400, 200);
    const QImage shot = page.List()->viewport()->grab().toImage();
    int black = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            black += QColor(shot.pixel(x, y)).lightness() < 64;
    EXPECT_GT(black, 30);
}
