// The sensor grid's preset editor: the choice its tree shows for a stored
// value, what left and right clicks choose, and what closing commits.
#include "remotesetup/CTreeCombo.h"

#include "controls/CellEditorMessages.h"
#include "platform/CMessageTarget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <functional>
#include <vector>

namespace {

// The grid stand-in the combo commits to.
class CommitReceiver : public QWidget, public CMessageTarget {
public:
    struct Commit {
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Commit> commits;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == UM_CELL_COMMIT)
            commits.push_back({wParam, lParam});
        return 0;
    }
};

class PresetTreeComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(400, 300);
        combo.Create(&grid, 4022);
        combo.setGeometry(10, 10, 100, 18);
        // As the grid builds it: "Off", then the cameras; cameras 1 and 2
        // have a PTZ controller, camera 3 has none.
        HTREEITEM off = combo.InsertItem("Off");
        combo.SetItemData(off, -1);
        for (int camera = 0; camera < 3; ++camera) {
            roots[camera] = combo.InsertItem(QString("CAM-%1").arg(camera + 1, 2, 10, QChar('0')));
            combo.SetItemData(roots[camera], camera);
            if (camera == 2)
                continue;
            for (int preset = 0; preset < 9; ++preset)
                combo.SetItemData(combo.InsertItem(QString::number(preset + 1), roots[camera]), preset);
        }
        grid.show();
        combo.show();
    }

    HTREEITEM Preset(int camera, int preset)
    {
        CDropTreeCtrl& tree = combo.Tree();
        HTREEITEM child = tree.GetChildItem(roots[camera]);
        for (int i = 0; i < preset && child; ++i)
            child = tree.GetNextSiblingItem(child);
        return child;
    }

    // A real button press on the item's label, in the open tree.
    void Click(HTREEITEM item, Qt::MouseButton button)
    {
        CDropTreeCtrl& tree = combo.Tree();
        tree.EnsureVisible(item);
        QRect rect;
        ASSERT_TRUE(tree.GetItemRect(item, &rect, TRUE));
        const QPointF at = rect.center();
        QMouseEvent press(QEvent::MouseButtonPress, at, tree.viewport()->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, tree.viewport()->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &release);
    }

    CommitReceiver grid;
    CTreeCombo combo;
    HTREEITEM roots[3] = {};
};

TEST_F(PresetTreeComboTest, StoredValueShowsItsCameraAndPresets)
{
    struct Case {
        int camera, a, b;
        const char* text;
        int choiceCamera;
    } cases[] = {
        {1, 2, 4, "CAM-02 : 3 / 5", 1},
        {0, 8, 0, "CAM-01 : 9 / 1", 0},
        {2, 0, 0, "Off", -1},   // no PTZ controller: no presets to show
        {-1, 0, 0, "Off", -1},  // stored 255
        {5, 0, 0, "Off", -1},   // a camera the tree does not hold
        {1, 0, 9, "Off", -1},   // a preset outside 1-9
    };
    for (const Case& c : cases) {
        combo.SelectValue(c.camera, c.a, c.b);
        const CDropTreeCtrl& tree = combo.Tree();
        EXPECT_EQ(tree.Text(), c.text) << c.camera << " " << c.a << " " << c.b;
        EXPECT_EQ(tree.Camera(), c.choiceCamera);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ((tree.GetItemState(roots[r], TVIS_EXPANDED) & TVIS_EXPANDED) != 0,
                      c.choiceCamera >= 0 && r == c.choiceCamera)
                << c.text;
    }
    combo.SelectValue(1, 2, 4);
    EXPECT_EQ(combo.Tree().GetSelectedItem(), Preset(1, 4));
    EXPECT_EQ(combo.Tree().PresetA(), 2);
    EXPECT_EQ(combo.Tree().PresetB(), 4);
}

TEST_F(PresetTreeComboTest, LeftThenRightClickCommitsBothPresets)
{
    combo.SelectValue(-1, 0, 0);
    combo.showPopup();
    ASSERT_TRUE(combo.IsDropped());
    combo.Tree().Expand(roots[1], TVE_EXPAND);
    Click(Preset(1, 2), Qt::LeftButton);
    EXPECT_EQ(combo.Tree().Text(), "CAM-02 : 3 / 3");
    Click(Preset(1, 4), Qt::RightButton);
    EXPECT_EQ(combo.Tree().Text(), "CAM-02 : 3 / 5");
    EXPECT_TRUE(combo.IsDropped());
    combo.CloseUp();
    EXPECT_FALSE(combo.IsDropped());
    EXPECT_FALSE(combo.isVisible());
    ASSERT_EQ(grid.commits.size(), 1u);
    EXPECT_EQ(grid.commits[0].wParam, 1u);
    EXPECT_EQ(grid.commits[0].lParam, (2 << 16) | 4);
    // Closing again commits nothing more.
    combo.CloseUp();
    EXPECT_EQ(grid.commits.size(), 1u);
}

TEST_F(PresetTreeComboTest, PartialChoicesCommitOff)
{
    struct Case {
        const char* what;
        int storedCamera;  // the stored value shown first: camera, A 2, B 4
        std::function<void()> clicks;
        bool clicksRoot;
        const char* text;
        int camera, a, b;
    };
    const std::vector<Case> cases = {
        {"camera root only", 1, [&] { Click(roots[0], Qt::LeftButton); }, true, "CAM-01 :", -1, -1, -1},
        {"Off", 1, [&] { Click(combo.Tree().GetRootItem(), Qt::LeftButton); }, false, "Off", -1, -1, -1},
        // A right click with preset A unset takes the preset for both.
        {"right click alone", -1, [&] { Click(Preset(0, 6), Qt::RightButton); }, false, "CAM-01 : 7 / 7", 0, 6, 6},
        // A left click keeps a preset B already chosen.
        {"stored then left click", 1, [&] { Click(Preset(1, 1), Qt::LeftButton); }, false, "CAM-02 : 2 / 5", 1, 1, 4},
    };
    for (const Case& c : cases) {
        grid.commits.clear();
        combo.show();
        combo.SelectValue(c.storedCamera, 2, 4);
        combo.showPopup();
        combo.Tree().Expand(roots[0], TVE_EXPAND);
        combo.Tree().Expand(roots[1], TVE_EXPAND);
        c.clicks();
        EXPECT_EQ(combo.Tree().Text(), c.text) << c.what;
        if (c.clicksRoot) {
            // One camera's presets open at a time.
            EXPECT_TRUE(combo.Tree().GetItemState(roots[0], TVIS_EXPANDED) & TVIS_EXPANDED);
            EXPECT_FALSE(combo.Tree().GetItemState(roots[1], TVIS_EXPANDED) & TVIS_EXPANDED);
        }
        combo.CloseUp();
        ASSERT_EQ(grid.commits.size(), 1u) << c.what;
        EXPECT_EQ(static_cast<int>(static_cast<LPARAM>(grid.commits[0].wParam)), c.camera) << c.what;
        EXPECT_EQ(grid.commits[0].lParam, LPARAM((DWORD(WORD(c.a)) << 16) | WORD(c.b))) << c.what;
    }
}

TEST_F(PresetTreeComboTest, HidingThePopupCommitsOnce)
{
    combo.SelectValue(0, 3, 5);
    combo.showPopup();
    // The user clicks elsewhere: the pop-up goes and takes the combo along.
    combo.Tree().hide();
    EXPECT_FALSE(combo.isVisible());
    ASSERT_EQ(grid.commits.size(), 1u);
    EXPECT_EQ(grid.commits[0].wParam, 0u);
    EXPECT_EQ(grid.commits[0].lParam, (3 << 16) | 5);
}

}  // namespace
