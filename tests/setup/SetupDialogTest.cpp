// The setup dialog: its page tree per user level, pages made once and
// refreshed when chosen again, the change list written on OK, and a Cancel
// that leaves the main database as it was.
#include "setup/CSetupDialog.h"
#include "setup/CSetupPage.h"
#include "setup/SetupMessages.h"

#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"

#include "SetupTestSupport.h"

#include <QPushButton>
#include <QtTest/QTest>

namespace {

// A page that counts its refreshes.
class CountingPage : public CSetupPage {
public:
    // Counts each OnTreeRefresh, then calls the base version so the normal refresh still happens.
    CountingPage(QWidget* dialog, UINT templateId) : CSetupPage(dialog, templateId) {}
    int refreshes = 0;

protected:
    void OnTreeRefresh() override
    {
        ++refreshes;
        CSetupPage::OnTreeRefresh();
    }
};

class SetupDialogTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        // Every page is made as a CountingPage with its kind's template, so the tests may cast
        // Page() results. The factory is cleared in TearDown so later tests get the normal pages.
        SetSetupPageFactory([](SetupPageKind kind, QWidget* dialog) -> CSetupPage* {
            return new CountingPage(dialog, SetupPageAt(kind).templateId);
        });
    }
    void TearDown() override
    {
        SetSetupPageFactory(nullptr);
        SetupTest::TearDown();
    }

    // Level 1 is a Manager and level 0 an Operator; the last field is the logged-in flag, which
    // one test turns off.
    static SetupUser Manager() { return {1, QStringLiteral("admin"), QStringLiteral("Site Admin"), true}; }
    static SetupUser Operator() { return {0, QStringLiteral("guard"), QStringLiteral("Night Guard"), true}; }

    // Lists only the direct children of parent, in tree order; TVI_ROOT gives the top level.
    static QStringList TreeLabels(CTreeCtrl& tree, HTREEITEM parent = TVI_ROOT)
    {
        QStringList labels;
        for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
            labels << tree.GetItemText(item);
        return labels;
    }

    // Searches only two levels, the top items and their direct children, and returns the first
    // match.
    static HTREEITEM Item(CTreeCtrl& tree, const QString& label)
    {
        std::vector<HTREEITEM> pending{tree.GetRootItem()};
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) {
            if (tree.GetItemText(item) == label)
                return item;
            for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
                if (tree.GetItemText(child) == label)
                    return child;
            }
        }
        return nullptr;
    }

    // The rows of the changes these tests make.
    static QList<QVariantList> LogRows()
    {
        // The log file is read directly. Only Change() writes LOG_DVR 'Lobby', and the ORDER BY on
        // date, time and msec gives the rows in written order.
        return RawDb(Path("KUVLOG.MDB"))
            .Rows("SELECT LOG_DATE, LOG_TIME, LOG_MSEC, LOG_TYPE, LOG_ID, LOG_NAME, LOG_DVR, LOG_IP, LOG_MAC, LOG_DESC, "
                  "LOG_REMARK FROM KUV_LOG_TABLE WHERE LOG_DVR = 'Lobby' ORDER BY LOG_DATE, LOG_TIME, LOG_MSEC");
    }

    // The tick given here is stored in LOG_MSEC, as the ordering test shows.
    static ClientLogEntry Change(const QString& description, std::int32_t tick)
    {
        ClientLogEntry entry;
        entry.m_Type = MakeClientLogType(0, 1, 0, 0, 0, 0, 3, 0, 0);
        entry.m_DvrName = QStringLiteral("Lobby");
        entry.m_Address = QStringLiteral("10.0.0.7");
        entry.m_Mac = QStringLiteral("A1B2C3");
        entry.m_Description = description;
        entry.m_Remark = QStringLiteral("remark");
        entry.m_ChangeTime = tick;
        return entry;
    }
};

TEST_F(SetupDialogTest, PageTreeFollowsTheUserLevel)
{
    {
        CSetupDialog dialog(nullptr, Operator());
        // An Operator gets three pages. The first page is made and shown at once in kPageArea,
        // with no tree item selected.
        EXPECT_EQ(TreeLabels(dialog.PageTree()), (QStringList{"Multi-Monitor", "Image Options", "Option"}));
        ASSERT_NE(dialog.Page(PAGE_MULTI_MONITOR), nullptr) << "the first page is made at once";
        EXPECT_FALSE(dialog.Page(PAGE_MULTI_MONITOR)->isHidden());
        EXPECT_EQ(dialog.Page(PAGE_MULTI_MONITOR)->geometry(), CSetupDialog::kPageArea);
        EXPECT_EQ(dialog.PageTree().GetSelectedItem(), nullptr);
    }
    CSetupDialog dialog(nullptr, Manager());
    CTreeCtrl& tree = dialog.PageTree();
    // "Event " keeps its trailing space, and Item must match it exactly.
    EXPECT_EQ(TreeLabels(tree), (QStringList{"DVR", "Event ", "Favorite", "Rotation", "User", "Multi-Monitor",
                                             "Image Options", "Option", "ZELMO Log"}));
    HTREEITEM user = Item(tree, QStringLiteral("User"));
    EXPECT_EQ(TreeLabels(tree, user),
              (QStringList{"User-DVR Assignment", "User-Favorite Assignment", "User-Rotation Assignment"}));
    // The User item starts expanded.
    EXPECT_TRUE(tree.GetItemState(user, TVIS_EXPANDED));
    ASSERT_NE(dialog.Page(PAGE_DVR), nullptr);
    EXPECT_EQ(dialog.Page(PAGE_USER), nullptr) << "other pages wait until chosen";
    int image = -1, selected = -1;
    tree.GetItemImage(Item(tree, QStringLiteral("Option")), image, selected);
    // The Option icon is 8, and its selected image is 8 plus IconOffset, so 18.
    EXPECT_EQ(image, 8);
    EXPECT_EQ(selected, 8 + dialog.IconOffset());
    EXPECT_EQ(dialog.IconOffset(), 10);
}

TEST_F(SetupDialogTest, ChoosingAPageAgainKeepsItAndRefreshesItOnce)
{
    CSetupDialog dialog(nullptr, Manager());
    CTreeCtrl& tree = dialog.PageTree();
    // Selecting an item makes its page, sets the title to the label, and hides the page shown
    // before.
    ASSERT_TRUE(tree.SelectItem(Item(tree, QStringLiteral("User"))));
    auto* user = static_cast<CountingPage*>(dialog.Page(PAGE_USER));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "User");
    EXPECT_TRUE(dialog.Page(PAGE_DVR)->isHidden());
    EXPECT_FALSE(user->isHidden());

    ASSERT_TRUE(tree.SelectItem(Item(tree, QStringLiteral("Event "))));
    EXPECT_TRUE(user->isHidden());
    // Choosing User again returns the same object, refreshed once. Event was made on its first
    // choice and has not been refreshed since.
    ASSERT_TRUE(tree.SelectItem(Item(tree, QStringLiteral("User"))));
    EXPECT_EQ(dialog.Page(PAGE_USER), user);
    EXPECT_EQ(user->refreshes, 1);
    EXPECT_FALSE(user->isHidden());
    EXPECT_EQ(static_cast<CountingPage*>(dialog.Page(PAGE_EVENT))->refreshes, 0);

    // An item whose text is no page label opens nothing.
    HTREEITEM stray = tree.InsertItem(QStringLiteral("Old label"));
    // A label that names no page changes only the title; the current page stays shown.
    ASSERT_TRUE(tree.SelectItem(stray));
    EXPECT_EQ(dialog.windowTitle(), "Old label");
    EXPECT_FALSE(user->isHidden());
}

TEST_F(SetupDialogTest, EnterAndEscapeCloseNothing)
{
    CSetupDialog dialog(nullptr, Manager());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Escape and Return go to the dialog, a page, the OK button and the tree. None of them closes
    // the dialog, and result stays 0.
    for (QWidget* target : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(dialog.Page(PAGE_DVR)),
                            static_cast<QWidget*>(dialog.OkButton()), static_cast<QWidget*>(&dialog.PageTree())}) {
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(target, Qt::Key_Return);
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(SetupDialogTest, OkWritesTheChangeListInOrder)
{
    PrepareDatabases();
    CSetupDialog dialog(nullptr, Manager());
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // All three changes share the same second, and their ticks are given out of order: 5000, 4000,
    // 6000.
    dialog.AddChangeAt(Change(QStringLiteral("DVR added"), 5000), now);
    dialog.AddChangeAt(Change(QStringLiteral("DVR changed"), 4000), now);
    dialog.AddChangeAt(Change(QString(300, QLatin1Char('x')), 6000), now);
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Changes().empty());

    const auto rows = LogRows();
    ASSERT_EQ(rows.size(), 3);
    const QDateTime when = QDateTime::fromSecsSinceEpoch(now);
    // LOG_DATE is the OLE date at midnight. LOG_TIME is the time on OLE day zero (1899-12-30), so
    // it holds only the day fraction; for example, 12:00:00 would be 0.5.
    const COleDateTime date(when.date().year(), when.date().month(), when.date().day(), 0, 0, 0);
    const COleDateTime time(1899, 12, 30, when.time().hour(), when.time().minute(), when.time().second());
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(row[0].toDouble(), date.m_dt);
        EXPECT_DOUBLE_EQ(row[1].toDouble(), time.m_dt);
        EXPECT_EQ(row[4].toString(), "admin");
        EXPECT_EQ(row[5].toString(), "Site Admin");
        EXPECT_EQ(row[6].toString(), "Lobby");
        EXPECT_EQ(row[7].toString(), "10.0.0.7");
        EXPECT_EQ(row[8].toString(), "A1B2C3");
    }
    // Changes of one second stand in the order of their tick counts.
    EXPECT_EQ(rows[0][2].toInt(), 4000);
    EXPECT_EQ(rows[0][9].toString(), "DVR changed");
    EXPECT_EQ(rows[1][9].toString(), "DVR added");
    // The 300-character description is cut to 255.
    EXPECT_EQ(rows[2][9].toString().size(), 255) << "cut to the column";
    EXPECT_EQ(rows[0][3].toString(), "NLV___A__");
    EXPECT_TRUE(m_prompt->Questions().isEmpty());
}

TEST_F(SetupDialogTest, RowsThatCannotBeWrittenAreReported)
{
    PrepareDatabases();
    SetupUser nobody = Operator();
    // Outside a login the user id column is written empty, and WriteChanges returns 0 here because
    // the row is written.
    nobody.loggedIn = false;
    {
        CSetupDialog dialog(nullptr, nobody);
        dialog.AddChange(Change(QStringLiteral("written"), 1));
        EXPECT_EQ(dialog.WriteChanges(), 0);
        const auto rows = LogRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][4].toString(), "") << "no user outside a login";
    }
    // Without the log file both rows fail. The warning ends with the count 2, yet the dialog still
    // accepts and clears its list.
    ASSERT_TRUE(QFile::remove(Path("KUVLOG.MDB")));
    CSetupDialog dialog(nullptr, Manager());
    dialog.AddChange(Change(QStringLiteral("one"), 1));
    dialog.AddChange(Change(QStringLiteral("two"), 2));
    m_prompt->AnswerMessageBox(IDOK);
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "the changes themselves still count";
    EXPECT_TRUE(dialog.Changes().empty());
    ASSERT_EQ(m_prompt->Questions().size(), 1);
    EXPECT_TRUE(m_prompt->Questions()[0].text.endsWith(QStringLiteral("\n2")));
    EXPECT_EQ(m_prompt->Questions()[0].flags & MB_ICONWARNING, MB_ICONWARNING);
}

TEST_F(SetupDialogTest, ResetLeavesANewOptionPageAlone)
{
    CSetupDialog dialog(nullptr, Manager());
    CTreeCtrl& tree = dialog.PageTree();
    ASSERT_TRUE(tree.SelectItem(Item(tree, QStringLiteral("ZELMO Log"))));
    ASSERT_TRUE(tree.SelectItem(Item(tree, QStringLiteral("Option"))));
    CSetupPage* oldOption = dialog.Page(PAGE_OPTION);
    ASSERT_NE(oldOption, nullptr);
    // UM_SETUP_RESET is posted with lParam 1. PumpFor lets the posted message run.
    ASSERT_TRUE(dialog.PostMessage(UM_SETUP_RESET, 0, 1));
    PumpFor(20);
    for (int kind = 0; kind < kSetupPageCount; ++kind) {
        if (kind != PAGE_OPTION) {
            EXPECT_EQ(dialog.Page(static_cast<SetupPageKind>(kind)), nullptr) << kind;
        }
    }
    ASSERT_NE(dialog.Page(PAGE_OPTION), nullptr);
    EXPECT_FALSE(dialog.Page(PAGE_OPTION)->isHidden());
    // Afterwards every page but Option is gone; an Option page is shown in this area, and Cancel
    // reads "Close".
    EXPECT_EQ(dialog.Page(PAGE_OPTION)->geometry(), QRect(270, 11, 620, 560));
    EXPECT_EQ(dialog.CancelButton()->text(), "Close");
}

TEST_F(SetupDialogTest, CancelLeavesTheMainDatabaseAsItWas)
{
    FillInstallation();
    // The main file's bytes and the log count are taken before either run.
    const QByteArray before = FileBytes(Path("KUVDVRDB.MDB"));
    const int logRows = static_cast<int>(LogRows().size());
    // Runs one modal dialog on a fresh work copy. The script adds DVR 9, records one change and
    // clicks OK or Cancel. The work copy is committed only after IDOK, and -1 means the copy or
    // the commit failed.
    const auto runWithChange = [&](bool ok) {
        CSetupDialog::SetScript([&, ok](CSetupDialog& dialog) {
            // A page stores a change in the work copy and records it.
            AddDvr(9, "New DVR", "Building A", "0A0B0C", true);
            dialog.AddChange(Change(QStringLiteral("DVR added"), 1));
            (ok ? dialog.OkButton() : dialog.CancelButton())->click();
        });
        // As the view runs it: on the work copy, committed after OK.
        if (!MakeWorkCopy())
            return -1;
        CSetupDialog dialog(nullptr, Manager());
        const int result = dialog.DoModal();
        // The script is cleared so that later dialogs do not run it.
        CSetupDialog::SetScript(nullptr);
        if (result == IDOK && !CommitWorkCopy())
            return -1;
        return result;
    };

    {
        CSetupDialog unanswered(nullptr, Manager());
        // With no script set, DoModal returns IDCANCEL here at once.
        EXPECT_EQ(unanswered.DoModal(), IDCANCEL) << "no window waits for an answer offscreen";
    }
    EXPECT_EQ(runWithChange(false), IDCANCEL);
    // After Cancel the main file is unchanged byte for byte, and no log row is written, since the
    // change list is written only on OK.
    EXPECT_EQ(FileBytes(Path("KUVDVRDB.MDB")), before) << "byte for byte";
    EXPECT_EQ(LogRows().size(), logRows);

    // After OK, DVR 9 is committed to the main file and exactly one log row is added.
    EXPECT_EQ(runWithChange(true), IDOK);
    EXPECT_EQ(RawDb(Path("KUVDVRDB.MDB")).Rows("SELECT DVR_NAME FROM DVR_TABLE WHERE [INDEX] = 9").size(), 1);
    EXPECT_EQ(LogRows().size(), logRows + 1);
}

}  // namespace
