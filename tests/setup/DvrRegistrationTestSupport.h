// The DVR page inside a real setup dialog over the small installation's work
// copy, with helpers that fill its rows and read back what it stored.
#pragma once

#include "setup/CDvrRegistrationPage.h"
#include "setup/CSetupDialog.h"
#include "setup/CSetupTreePane.h"

#include "controls/CPropertyListCtrl.h"
#include "db/RecordLoaders.h"

#include "SetupTestSupport.h"

#include <array>
#include <memory>

// Fixture for the DVR registration page. SetUp builds a whole setup dialog and takes the page out
// of it, so the page runs with its own pane and list. The helpers write the list rows directly and
// read the DVR table back.
class DvrRegistrationTest : public SetupTest {
protected:
    using Rows = std::array<QString, CDvrRegistrationPage::kDvrRowCount>;
    // The flags of the 13 rows while a DVR is edited.
    static constexpr DWORD kEditFlags[CDvrRegistrationPage::kDvrRowCount] = {
        0x200009, 0, 0x200009, 0x100, 0x80009, 0x8000d, 0x40019, 0, 0xff0009, 0, 2, 2, 2};

    void SetUp() override
    {
        SetupTest::SetUp();
        FillInstallation();
        m_dialog = std::make_unique<CSetupDialog>(nullptr, SetupUser{1, QStringLiteral("admin"), QStringLiteral("Site Admin"), true});
        // dynamic_cast yields null if the dialog's PAGE_DVR page is of another type. ASSERT_NE
        // then ends SetUp, so no test body runs with a null m_page.
        m_page = dynamic_cast<CDvrRegistrationPage*>(m_dialog->Page(PAGE_DVR));
        ASSERT_NE(m_page, nullptr);
        m_dialog->show();
        m_page->show();
    }
    void TearDown() override
    {
        // m_page is a raw pointer into the dialog and must not be used after this reset. The
        // dialog goes before the base TearDown runs.
        m_dialog.reset();
        SetupTest::TearDown();
    }

    // A new DVR's rows with a valid address and login, changed by the caller.
    static Rows ValidRows(const QString& name = QStringLiteral("Porch"), const QString& group = QStringLiteral("Outdoor"))
    {
        // Thirteen values, one per row in the page's row order. Only the name and group are
        // parameters; callers change any other entry before SetRows.
        return {name, group, QStringLiteral("127.0.0.1"), QStringLiteral("000000"), QStringLiteral("admin"), QStringLiteral("1234"),
                QStringLiteral("2710"), QStringLiteral("No"), QString(), QStringLiteral("0"), QStringLiteral("Yes"),
                QStringLiteral("Automatic"), QStringLiteral("Yes")};
    }

    void SetRows(const Rows& rows)
    {
        CPropertyListCtrl* list = m_page->List();
        list->DeleteAllItems();
        // Each row is inserted after DeleteAllItems, with the value in column 1 and the item data
        // from kEditFlags at the same index. The list then carries the flags it has while a DVR is
        // edited.
        for (int r = 0; r < int(rows.size()); ++r) {
            list->InsertItem(r, QStringLiteral("row %1").arg(r));
            list->SetItemText(r, 1, rows[r]);
            list->SetItemData(r, kEditFlags[r]);
        }
    }

    CTreeCtrl& Tree() { return m_page->Pane()->Tree(); }
    HTREEITEM Root() { return Tree().GetChildItem(TVI_ROOT); }
    HTREEITEM Group(const QString& label)
    {
        // The root is expanded first so that its group children exist for FindChildByName to
        // search. Dvr below does the same for the group.
        Tree().Expand(Root(), TVE_EXPAND);
        return m_page->Pane()->FindChildByName(label, Root());
    }
    HTREEITEM Dvr(const QString& group, const QString& label)
    {
        HTREEITEM g = Group(group);
        Tree().Expand(g, TVE_EXPAND);
        return m_page->Pane()->FindChildByName(label, g);
    }

    static DvrRecord ReadDvr(int index)
    {
        CDvrTable t;
        // EXPECT is used rather than ASSERT because the helper returns a value. A failed open or
        // an empty result is reported, and the record is still returned as it stands.
        EXPECT_TRUE(SUCCEEDED(t.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE [INDEX] = ?"), true, {index})));
        EXPECT_EQ(t.MoveFirst(), S_OK);
        return t;
    }
    static void SetConfig(int index, int config)
    {
        CDvrTable t;
        // ASSERT is allowed here because the helper returns void. A failure ends this helper, not
        // the calling test.
        ASSERT_TRUE(SUCCEEDED(t.Open(QStringLiteral("SELECT * FROM DVR_TABLE WHERE [INDEX] = ?"), true, {index})));
        ASSERT_EQ(t.MoveFirst(), S_OK);
        t.m_DvrConfig = config;
        ASSERT_TRUE(SUCCEEDED(t.SetData()));
    }
    static int CountWorkRows(const QString& statement, const DbParams& params = {})
    {
        CDbSession s;
        EXPECT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s), S_OK);
        // count starts at -1, so a CountRows that never sets it gives -1 rather than a believable
        // 0.
        LONG count = -1;
        CountRows(s, statement, count, params);
        CloseDatabase(s);
        return int(count);
    }

    QString LastMessage() const
    {
        // m_prompt records every question asked. An empty record gives an empty string; otherwise
        // the text of the most recent question is returned.
        const auto questions = m_prompt->Questions();
        return questions.isEmpty() ? QString() : questions.back().text;
    }

    std::unique_ptr<CSetupDialog> m_dialog;
    CDvrRegistrationPage* m_page = nullptr;
};
