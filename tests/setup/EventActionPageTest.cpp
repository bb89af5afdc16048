// The Event page against a real work copy: the row a DVR gets when it is
// first selected, the texts of the Duration cells, a group's merged view and
// its Save (cells the DVRs differ in and that were left alone keep each
// DVR's own value), and Cancel.
#include "setup/CEventActionPage.h"
#include "setup/CSetupDialog.h"
#include "setup/CSetupTreePane.h"

#include "SetupTestSupport.h"

#include <QMenu>
#include <QPushButton>

namespace {

// Reads the DVREVENT_TABLE row for one MAC and, when asked, stores the number of matching rows in
// *rows. With no row, a default-constructed record is returned, so callers can still read fields.
DvrEventRecord ReadEvents(const QString& mac, LONG* rows = nullptr)
{
    CDvrEventTable t;
    LONG count = 0;
    EXPECT_TRUE(SUCCEEDED(t.Open(QStringLiteral("SELECT * FROM DVREVENT_TABLE WHERE DVR_MAC = ?"), true, DbParams{mac})));
    t.CountSelected(count);
    if (rows)
        *rows = count;
    return count ? t.Rec() : DvrEventRecord{};
}

// EnsureDvrEventRow makes sure the row exists. The change function then edits the record in place
// before SetData writes it back.
void WriteEvents(const QString& mac, std::function<void(DvrEventRecord&)> change)
{
    ASSERT_TRUE(CEventActionPage::EnsureDvrEventRow(mac));
    CDvrEventTable t;
    ASSERT_TRUE(SUCCEEDED(t.Open(QStringLiteral("SELECT * FROM DVREVENT_TABLE WHERE DVR_MAC = ?"), true, DbParams{mac})));
    change(t.Rec());
    ASSERT_EQ(t.SetData(), S_OK);
}

class EventActionPageTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        FillInstallation();
        // Group "North": two DVRs share MAC 111111, one has 222222.
        AddDvr(5, "N1", "North", "111111", true);
        AddDvr(6, "N2", "North", "222222", true);
        // N3 reuses N1's MAC, so group North holds three DVRs but only two event rows. The group
        // test checks that the shared row stays single.
        AddDvr(7, "N3", "North", "111111", true);
        m_dialog = std::make_unique<CSetupDialog>(nullptr, SetupUser{1, QStringLiteral("admin"), QString(), true});
        // The page is built directly with the dialog as its parent, so TearDown resets it before
        // the dialog.
        m_page = std::make_unique<CEventActionPage>(m_dialog.get());
        // The root is expanded so that Group, which searches with a null parent, finds the group
        // items.
        Tree().Expand(Tree().GetRootItem(), TVE_EXPAND);
    }
    void TearDown() override
    {
        m_page.reset();
        m_dialog.reset();
        SetupTest::TearDown();
    }
    CTreeCtrl& Tree() { return m_page->Pane()->Tree(); }
    HTREEITEM Group(const char* name) { return m_page->Pane()->FindChildByName(QString::fromLatin1(name), nullptr); }
    HTREEITEM Dvr(const char* group, const char* name)
    {
        HTREEITEM g = Group(group);
        Tree().Expand(g, TVE_EXPAND);
        return m_page->Pane()->FindChildByName(QString::fromLatin1(name), g);
    }
    QString Cell(int row) { return m_page->EventList().GetItemText(row, 1); }
    // Types a value as the list's editor stores it.
    void Edit(int row, const QString& text)
    {
        m_page->EventList().SetItemText(row, 1, text);
        // UM_PROPLIST_CHANGED carries the row in wParam and column 1 in lParam. It runs the page's
        // own change handling, such as normalising Duration text and enabling cells, after the
        // text is set.
        m_page->SendMessage(UM_PROPLIST_CHANGED, WPARAM(row), 1);
    }

    std::unique_ptr<CSetupDialog> m_dialog;
    std::unique_ptr<CEventActionPage> m_page;
};

TEST_F(EventActionPageTest, SelectingADvrWithoutARowCreatesTheDefaults)
{
    // rows starts at -1 so that the check proves ReadEvents really set it to 0.
    LONG rows = -1;
    ReadEvents(QStringLiteral("D4E5F6"), &rows);
    ASSERT_EQ(rows, 0);
    // Only selecting Yard, whose MAC is D4E5F6, happens between the two reads, so the selection
    // alone writes the row.
    Tree().SelectItem(Dvr("Outdoor", "Yard"));
    const DvrEventRecord stored = ReadEvents(QStringLiteral("D4E5F6"), &rows);
    ASSERT_EQ(rows, 1) << "the row is written as soon as the DVR is shown";
    ASSERT_EQ(m_page->EventList().GetItemCount(), CEventActionPage::kEventRows);
    // Each event kind takes six rows: heading, view, duration, beep, program and parameter. Row
    // kind*6+role addresses a cell; for example, kind 1 role 2 is row 8, the motion duration used
    // in the later tests.
    const char* shown[6] = {"----------------", "On", "10 sec", "On", "", ""};
    for (int kind = 0; kind < 4; ++kind) {
        const DvrEventAction& a = stored.m_Action[kind];
        EXPECT_EQ(a.m_View, 1);
        EXPECT_EQ(a.m_Duration, 10);
        EXPECT_EQ(a.m_Beep, 1);
        EXPECT_TRUE(FieldText(a.m_Exe).isEmpty() && FieldText(a.m_Param).isEmpty());
        for (int role = 0; role < 6; ++role)
            EXPECT_EQ(Cell(kind * 6 + role), QString::fromLatin1(shown[role])) << kind << role;
        EXPECT_EQ(m_page->EventList().GetItemData(kind * 6), DWORD(kPropertyHeading));
        EXPECT_EQ(m_page->EventList().GetItemData(kind * 6 + 2), 0u) << "read-only while viewing";
    }
    // The information rows of the DVR.
    EXPECT_EQ(m_page->InfoList().GetItemCount(), 9);
    EXPECT_EQ(m_page->InfoList().GetItemText(0, 1), "Yard");
    EXPECT_EQ(m_page->InfoList().GetItemData(3), DWORD(kPropertyMac));
    // A group or a camera shows no information.
    Tree().SelectItem(Group("Outdoor"));
    EXPECT_EQ(m_page->InfoList().GetItemCount(), 0);
    // A group keeps all kEventRows event rows while its information list is empty.
    EXPECT_EQ(m_page->EventList().GetItemCount(), CEventActionPage::kEventRows);
}

TEST_F(EventActionPageTest, DurationCellsAreNormalisedAndFollowEventLiveView)
{
    Tree().SelectItem(Dvr("Outdoor", "Yard"));
    // OnSetupEvent enters editing. Only then does the duration cell carry kDurationFlags instead
    // of 0.
    m_page->OnSetupEvent();
    ASSERT_TRUE(m_page->IsEditing());
    EXPECT_EQ(m_page->EventList().GetItemData(2), CEventActionPage::kDurationFlags);
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"15", "15 sec"}, {"7 sec", "7 sec"}, {"abc", "0 sec"}, {"", "0 sec"}, {"99999", "99999 sec"}, {"12x4", "12 sec"}};
    for (const Case& c : cases) {
        Edit(8, QString::fromLatin1(c.typed));
        EXPECT_EQ(Cell(8), QString::fromLatin1(c.shown)) << c.typed;
    }
    // Row 7 is the motion view cell. Turning it Off clears the flags of row 8, the motion
    // duration, while its text stays at the last value typed.
    Edit(7, QStringLiteral("Off"));
    EXPECT_EQ(m_page->EventList().GetItemData(8), 0u) << "no duration without the live view";
    EXPECT_EQ(Cell(8), "12 sec");
    Edit(7, QStringLiteral("On"));
    EXPECT_EQ(m_page->EventList().GetItemData(8), CEventActionPage::kDurationFlags);

    // Row 2 is the sensor duration and row 9 the motion beep. Save writes both and leaves editing.
    Edit(2, QStringLiteral("0"));
    Edit(9, QStringLiteral("--x"));
    m_page->OnSave();
    EXPECT_FALSE(m_page->IsEditing());
    const DvrEventRecord stored = ReadEvents(QStringLiteral("D4E5F6"));
    EXPECT_EQ(stored.m_Action[0].m_Duration, 0);
    // 12 comes from the "12x4" case, the last text typed into row 8. It survived the Off and On of
    // the view cell.
    EXPECT_EQ(stored.m_Action[1].m_Duration, 12);
    EXPECT_EQ(stored.m_Action[1].m_View, 1);
    EXPECT_EQ(stored.m_Action[1].m_Beep, 0) << "anything but On is off";
}

TEST_F(EventActionPageTest, AGroupShowsWhatItsDvrsShareAndSaveKeepsMixedCells)
{
    // The two MACs of North get different motion durations and different sensor programs but the
    // same warning parameter. The group view therefore blanks the first two and shows "-x" in row
    // 23.
    WriteEvents(QStringLiteral("111111"), [](DvrEventRecord& r) {
        r.m_Action[DVR_EVENT_MOTION].m_Duration = 5;
        SetFieldText(r.m_Action[DVR_EVENT_SENSOR].m_Exe, QStringLiteral("/opt/a"));
        SetFieldText(r.m_Action[DVR_EVENT_WARNING].m_Param, QStringLiteral("-x"));
    });
    WriteEvents(QStringLiteral("222222"), [](DvrEventRecord& r) {
        r.m_Action[DVR_EVENT_MOTION].m_Duration = 20;
        SetFieldText(r.m_Action[DVR_EVENT_SENSOR].m_Exe, QStringLiteral("/opt/b"));
        SetFieldText(r.m_Action[DVR_EVENT_WARNING].m_Param, QStringLiteral("-x"));
    });
    Tree().SelectItem(Group("North"));
    EXPECT_EQ(Cell(8), "") << "motion durations differ";
    EXPECT_EQ(Cell(9), "On") << "motion beep agrees";
    EXPECT_EQ(Cell(4), "") << "sensor programs differ";
    EXPECT_EQ(Cell(23), "-x");
    // Heading cells show their dashes in a group too.
    EXPECT_EQ(Cell(6), "----------------");

    m_page->OnSetupEvent();
    Edit(3, QStringLiteral("Off"));      // sensor beep for all
    Edit(14, QStringLiteral("30"));      // video-loss duration for all
    m_page->OnSave();
    EXPECT_EQ(Cell(8), "") << "the list keeps what it showed";
    for (const char* mac : {"111111", "222222"}) {
        const DvrEventRecord r = ReadEvents(QString::fromLatin1(mac));
        EXPECT_EQ(r.m_Action[DVR_EVENT_SENSOR].m_Beep, 0) << mac;
        EXPECT_EQ(r.m_Action[DVR_EVENT_VIDEO_LOSS].m_Duration, 30) << mac;
        // Cells that were not edited but agree across the DVRs are written back unchanged.
        EXPECT_EQ(r.m_Action[DVR_EVENT_MOTION].m_View, 1) << mac;
        EXPECT_EQ(FieldText(r.m_Action[DVR_EVENT_WARNING].m_Param), "-x") << mac;
    }
    // The mixed cells were left alone: each DVR keeps its own value.
    EXPECT_EQ(ReadEvents(QStringLiteral("111111")).m_Action[DVR_EVENT_MOTION].m_Duration, 5);
    EXPECT_EQ(ReadEvents(QStringLiteral("222222")).m_Action[DVR_EVENT_MOTION].m_Duration, 20);
    EXPECT_EQ(FieldText(ReadEvents(QStringLiteral("111111")).m_Action[DVR_EVENT_SENSOR].m_Exe), "/opt/a");
    EXPECT_EQ(FieldText(ReadEvents(QStringLiteral("222222")).m_Action[DVR_EVENT_SENSOR].m_Exe), "/opt/b");
    // A mixed cell given a value is written for every DVR.
    m_page->OnSetupEvent();
    Edit(8, QStringLiteral("8"));
    m_page->OnSave();
    EXPECT_EQ(ReadEvents(QStringLiteral("111111")).m_Action[DVR_EVENT_MOTION].m_Duration, 8);
    EXPECT_EQ(ReadEvents(QStringLiteral("222222")).m_Action[DVR_EVENT_MOTION].m_Duration, 8);
    LONG rows = 0;
    ReadEvents(QStringLiteral("111111"), &rows);
    EXPECT_EQ(rows, 1) << "two DVRs of one MAC share one row";
}

TEST_F(EventActionPageTest, CancelShowsTheStoredValuesAndMenusOnlyForDvrsAndGroups)
{
    HTREEITEM yard = Dvr("Outdoor", "Yard");
    Tree().SelectItem(yard);
    m_page->OnSetupEvent();
    // Editing disables the tree pane; Cancel enables it again.
    EXPECT_FALSE(m_page->Pane()->isEnabled());
    Edit(1, QStringLiteral("Off"));
    Edit(5, QStringLiteral("--fast"));
    // Cancel reloads the stored values into the list. Row 1 returns to On and row 5 to empty, and
    // the table was never written.
    m_page->OnCancel();
    EXPECT_FALSE(m_page->IsEditing());
    EXPECT_TRUE(m_page->Pane()->isEnabled());
    EXPECT_EQ(Cell(1), "On");
    EXPECT_EQ(Cell(5), "");
    EXPECT_EQ(ReadEvents(QStringLiteral("D4E5F6")).m_Action[0].m_View, 1);

    Tree().Expand(yard, TVE_EXPAND);
    // A right click on the root gives no menu and, as the next check shows, leaves the event list
    // empty.
    EXPECT_EQ(m_page->OnTreeRightClick(Tree().GetRootItem()), nullptr);
    EXPECT_EQ(m_page->EventList().GetItemCount(), 0);
    m_page->OnSetupEvent();
    EXPECT_FALSE(m_page->IsEditing()) << "nothing to set up on the root";
    // The caller owns the returned menu and deletes it. The right click also makes yard the
    // current node.
    QMenu* menu = m_page->OnTreeRightClick(yard);
    ASSERT_NE(menu, nullptr);
    delete menu;
    EXPECT_EQ(m_page->CurrentNode(), yard);
}

}  // namespace
