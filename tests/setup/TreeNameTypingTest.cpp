// Naming a group, favourite or rotation the way the operator does it: a right
// click on the setup page's tree, Add or Edit from its menu, a name typed into
// the box that opens and Enter. The box opens with the old name selected, so
// the typed name replaces it, within the page's length limit; the tree shows
// it and the work copy stores it.
#include "setup/CDvrRegistrationPage.h"
#include "setup/CFavoriteSetupPage.h"
#include "setup/CRotationPage.h"
#include "setup/CSetupDialog.h"
#include "setup/CSetupTreePane.h"

#include "SetupPageChoice.h"
#include "SetupTestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace {

class TreeNameTypingTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        FillInstallation();
        m_dialog = std::make_unique<CSetupDialog>(nullptr, SetupUser{1, QStringLiteral("admin"), QStringLiteral("Site Admin"), true});
        m_dialog->show();
    }
    void TearDown() override
    {
        m_dialog.reset();
        SetupTest::TearDown();
    }

    // The tree whose labels the page lets the operator name.
    static CSetupTreePane* NamedPane(CSetupPage* page)
    {
        if (auto* dvrs = dynamic_cast<CDvrRegistrationPage*>(page))
            return dvrs->Pane();
        if (auto* assign = dynamic_cast<CUserAssignPage*>(page))
            return assign->Assignments();
        return nullptr;
    }

    // Right-clicks node and chooses the menu item of command, as a click on
    // it does: the menu closes, then the command runs.
    static void ChooseFromMenu(CSetupPage* page, CTreeCtrl& tree, HTREEITEM node, UINT command)
    {
        tree.EnsureVisible(node);
        QRect rect;
        ASSERT_TRUE(tree.GetItemRect(node, &rect, TRUE));
        QTest::mouseClick(tree.viewport(), Qt::RightButton, Qt::NoModifier, rect.center());
        QPointer<QMenu> menu = page->findChild<QMenu*>();
        ASSERT_TRUE(menu);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->data().toUInt() == command)
                chosen = action;
        ASSERT_TRUE(chosen);
        ASSERT_TRUE(chosen->isEnabled());
        menu->hide();
        chosen->trigger();
        delete menu;
    }

    std::unique_ptr<CSetupDialog> m_dialog;
};

TEST_F(TreeNameTypingTest, TheTypedNameReplacesTheOneTheBoxOpensWith)
{
    struct Case {
        const char* what;
        SetupPageKind page;
        UINT pageLabel;
        const char* node;  // the node clicked: a child of the root, or the root when null
        UINT command;
        const char* opensWith;
        int maxLength;
        const char* typed;
        const char* storedSql;  // the name as the work copy keeps it; null: kept by the tree only
    };
    const Case cases[] = {
        {"Add Group", PAGE_DVR, 61212, nullptr, CDvrRegistrationPage::kCmdAddGroup, "NEW GROUP 0", CDvrRegistrationPage::kGroupNameChars,
         "Annex", nullptr},
        {"Edit Group", PAGE_DVR, 61212, "Outdoor", CDvrRegistrationPage::kCmdEditGroup, "Outdoor", CDvrRegistrationPage::kGroupNameChars,
         "Garden", "SELECT DVR_GROUP FROM DVR_TABLE WHERE INDEX = 2"},
        {"Add Favorite", PAGE_FAVORITE, 61213, nullptr, CFavoriteSetupPage::kCmdAdd, "NEW FAV 0", CFavoriteSetupPage::kNameChars, "Lobby",
         "SELECT FAV_NAME FROM FAVORITE_TABLE WHERE INDEX = 2"},
        {"Edit Favorite", PAGE_FAVORITE, 61213, "Parking", CFavoriteSetupPage::kCmdEdit, "Parking", CFavoriteSetupPage::kNameChars, "Dock",
         "SELECT FAV_NAME FROM FAVORITE_TABLE WHERE INDEX = 1"},
        {"Add Rotation", PAGE_ROTATION, 61220, nullptr, CRotationPage::kCmdAdd, "NEW ROTATION 0", CRotationPage::kNameChars, "Lobby",
         "SELECT POINT_NAME FROM ROTATION_TABLE WHERE INDEX = 1"},
        {"Edit Rotation", PAGE_ROTATION, 61220, "Night", CRotationPage::kCmdEdit, "Night", CRotationPage::kNameChars, "Late",
         "SELECT POINT_NAME FROM ROTATION_TABLE WHERE INDEX = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooseSetupPage(*m_dialog, c.pageLabel);
        CSetupPage* page = m_dialog->Page(c.page);
        CSetupTreePane* pane = NamedPane(page);
        ASSERT_TRUE(pane);
        CTreeCtrl& tree = pane->Tree();
        HTREEITEM root = tree.GetRootItem();
        tree.Expand(root, TVE_EXPAND);
        HTREEITEM clicked = c.node ? pane->FindItemByName(QString::fromLatin1(c.node), root, 0) : root;
        ASSERT_TRUE(clicked);

        ChooseFromMenu(page, tree, clicked, c.command);
        QLineEdit* edit = tree.GetEditControl();
        ASSERT_TRUE(edit);
        HTREEITEM named = tree.GetSelectedItem();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.opensWith));
        EXPECT_EQ(edit->selectedText(), edit->text());
        EXPECT_EQ(edit->maxLength(), c.maxLength);

        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(tree.GetEditControl(), nullptr);
        EXPECT_EQ(tree.GetItemText(named), QString::fromLatin1(c.typed));
        if (c.storedSql) {
            EXPECT_EQ(WorkCopyRows(QString::fromLatin1(c.storedSql)), QStringList{QString::fromLatin1(c.typed)});
        }
    }
    EXPECT_TRUE(m_prompt->Questions().isEmpty());
}

}  // namespace
