// The plain tree control as its panes and pages use it: what the user's
// double clicks and keys open, and when the notify window is asked to load
// an item's children.
#include "controls/CTreeCtrl.h"
#include "controls/ControlWindows.h"

#include "ControlTestSupport.h"

namespace {

TEST(TreeCtrl, TheUserOpensItemsWithChildrenOrTheMarkAndNeverALeaf)
{
    RecordingOwner owner;
    CTreeCtrl tree;
    tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, QRect(0, 0, 300, 200), &owner, 4000);
    HTREEITEM marked = tree.InsertItem(QStringLiteral("Loaded when opened"));
    tree.SetItemHasChildren(marked, true);
    HTREEITEM leaf = tree.InsertItem(QStringLiteral("Leaf"));
    // The owner loads a child into every item it is asked to, as a page
    // that fills its nodes on demand does.
    std::vector<HTREEITEM> asked;
    owner.onMessage = [&](UINT msg, WPARAM, LPARAM lParam) {
        if (msg != WM_NOTIFY || reinterpret_cast<NotifyHeader*>(lParam)->code != TVN_ITEMEXPANDING)
            return;
        HTREEITEM item = reinterpret_cast<NMTREEVIEW*>(lParam)->itemNew.hItem;
        asked.push_back(item);
        if (!tree.GetChildItem(item))
            tree.InsertItem(QStringLiteral("Child"), item);
    };
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    TestMouse mouse(owner);
    const auto doubleClick = [&](HTREEITEM item) {
        QRect label;
        ASSERT_TRUE(tree.GetItemRect(item, &label, TRUE));
        mouse.DoubleClick(tree.viewport()->mapTo(&owner, label.center()));
        TestMouse::Flush();
    };
    const auto expanded = [&](HTREEITEM item) { return tree.GetItemState(item, TVIS_EXPANDED) != 0; };

    // A leaf: neither a double click nor the keypad's + opens it, and the
    // owner is never asked to fill it.
    ASSERT_NO_FATAL_FAILURE(doubleClick(leaf));
    tree.SelectItem(leaf);
    QTest::keyClick(&tree, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(&tree, Qt::Key_Right);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(tree.GetChildItem(leaf), nullptr);
    EXPECT_FALSE(expanded(leaf));

    // A marked item: the double click asks for its children and opens it,
    // the next closes it.
    ASSERT_NO_FATAL_FAILURE(doubleClick(marked));
    EXPECT_EQ(asked, std::vector<HTREEITEM>{marked});
    EXPECT_TRUE(expanded(marked));
    ASSERT_NO_FATAL_FAILURE(doubleClick(marked));
    EXPECT_FALSE(expanded(marked));
    tree.SelectItem(marked);
    QTest::keyClick(&tree, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(expanded(marked));
}

}  // namespace
