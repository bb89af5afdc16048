// The split levels as a table: presses of the split and camera buttons on
// a DVR or a favourite target, with the masks, order and grid they leave;
// the custom layout edits; the moves of the selection; the pane rectangles.
#include "live/PaneSplitModel.h"

#include "services/CVideoPane.h"
#include "services/KUVViewLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// This pane mask for a DVR target sets sixteen bits. kFavorite sets 25, which the favourite cases
// below need in order to reach position 25 (bit 24).
constexpr DWORD kDvr = 0xFFFF;
constexpr DWORD kFavorite = 0x1FFFFFF;
// kEmpty is the order cell value that holds no camera. The tables use it to show where a page or a
// custom order runs out.
constexpr int E = PaneSplitModel::kEmpty;

// A press: a split level (0 Split X, 1-5) or a camera button ('c', n).
struct Step {
    char kind;  // 's' split, 'c' camera or pane button
    int n;
    // shownMask after the press, with bit n for camera or position n + 1.
    DWORD shown;                    // after the press
    std::vector<int> order;         // the order's first cells
    // count is the number of cells the layout has after the press, and side is Side() of the grid.
    // For example, split level 4 gives count 16 and side 4.
    int count;
    int side;
};

// A case is one target, given by its pane and available masks, with presses applied in turn to one
// model, so each step starts from the state the step before left.
struct Case {
    const char* what;
    DWORD pane;
    DWORD available;
    std::vector<Step> steps;
};

// Only the two masks are set, so every other field keeps the default the model gives it.
PaneSplitModel Model(DWORD pane, DWORD available)
{
    PaneSplitModel model;
    model.paneMask = pane;
    model.availableMask = available;
    return model;
}

TEST(PaneSplitModelTest, SplitAndCameraButtonsAsATable)
{
    // Worked example, the favourite with positions 1, 2 and 20: these are bits 0, 1 and 19, so the
    // mask is 0x80003. At 16 panes the first page shows 0x3. The next page starts at cell 16 and
    // lists positions 16 to 24, then E. Only bit 19 of it is available, so it shows 0x80000. In
    // the DVR case with 7 cameras, the second page's order still holds 7, but shownMask 0x70
    // leaves it out.
    const std::vector<Case> cases = {
        {"a DVR with 7 cameras pages 1-4, 5-8 (eighth cell empty), 1-4", kDvr, 0x7F,
         {{'s', 2, 0x0F, {0, 1, 2, 3}, 4, 2}, {'s', 2, 0x70, {4, 5, 6, 7}, 4, 2}, {'s', 2, 0x0F, {0, 1, 2, 3}, 4, 2}}},
        {"nine panes on a DVR: 1-9, then 10-16 in a 3 x 3 grid, then 1-9", kDvr, 0xFFFF,
         {{'s', 3, 0x1FF, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 9, 3},
          {'s', 3, 0xFE00, {9, 10, 11, 12, 13, 14, 15, E, E}, 9, 3},
          {'s', 3, 0x1FF, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 9, 3}}},
        {"a favourite with positions 1, 2 and 20: 16 panes shows 1 and 2, then 20", kFavorite, 0x80003,
         {{'s', 4, 0x3, {0, 1, 2, 3}, 16, 4}, {'s', 4, 0x80000, {16, 17, 18, 19, 20, 21, 22, 23, 24, E}, 16, 4},
          {'s', 4, 0x3, {0, 1}, 16, 4}}},
        {"four panes on a favourite reach 25 alone", kFavorite, 0x1000001,
         {{'s', 2, 0x1, {0, 1, 2, 3}, 4, 2}, {'s', 2, 0x1000000, {24, E, E, E}, 4, 2}, {'s', 2, 0x1, {0}, 4, 2}}},
        {"one pane skips cameras 2 and 3, which are not permitted", kDvr, 0xFFF9,
         {{'s', 1, 0x1, {0}, 1, 1}, {'s', 1, 0x8, {3}, 1, 1}, {'s', 1, 0x10, {4}, 1, 1}}},
        {"camera button 5 while nine panes show: camera 5 alone", kDvr, 0xFFFF,
         {{'s', 3, 0x1FF, {0, 1, 2}, 9, 3}, {'c', 4, 0x10, {4, E}, 1, 1}}},
        {"camera button of a camera that is not available: the next one", kDvr, 0xFFEF,
         {{'c', 4, 0x20, {5}, 1, 1}}},
        {"25 panes, then Split X keeps what shows in camera order", kFavorite, 0x1F0000F,
         {{'s', 5, 0x1F0000F, {0, 1, 2, 3, 4, 5}, 25, 5}, {'s', 0, 0x1F0000F, {0, 1, 2, 3, 20, 21, 22, 23, 24, E}, 9, 3}}},
        {"custom layout: buttons add and remove cameras", kDvr, 0xFFFF,
         {{'s', 2, 0xF, {0, 1, 2, 3}, 4, 2}, {'s', 0, 0xF, {0, 1, 2, 3}, 4, 2}, {'c', 9, 0x20F, {0, 1, 2, 3, 9}, 5, 3},
          {'c', 1, 0x20D, {0, 2, 3, 9, E}, 4, 2}}},
    };
    // Each case gets a fresh model, and the two traces name the case and the press that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneSplitModel model = Model(c.pane, c.available);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("press " + std::to_string(i + 1));
            // PressCamera takes a zero-based camera number: ('c', 4) shows 0x10, camera 5. Every
            // press in the table must report Changed.
            const PaneSplitModel::Press press = step.kind == 's' ? model.PressSplit(step.n) : model.PressCamera(step.n);
            EXPECT_EQ(press, PaneSplitModel::Press::Changed);
            EXPECT_EQ(model.shownMask, step.shown);
            EXPECT_EQ(model.count, step.count);
            EXPECT_EQ(model.Side(), step.side);
            // Only the listed first cells of the order are compared, and the cells after them are
            // not checked.
            for (size_t k = 0; k < step.order.size(); ++k)
                EXPECT_EQ(model.order[k], step.order[k]) << "cell " << k;
        }
    }
}

TEST(PaneSplitModelTest, OnePaneCyclesThroughEveryPermittedCamera)
{
    // Cameras 2 and 3 (bits 1 and 2) are cleared, which leaves 14 permitted cameras.
    PaneSplitModel model = Model(kDvr, 0xFFFF & ~0x6u);
    std::vector<int> seen;
    // Fifteen presses of level 1 step through all 14 permitted cameras in order and then wrap. The
    // fifteenth press lands on camera 1 (position 0) again.
    for (int i = 0; i < 15; ++i) {
        model.PressSplit(1);
        seen.push_back(model.order[0]);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}));
}

TEST(PaneSplitModelTest, PressesThatChangeNothing)
{
    // With no camera available, every level is refused and level stays at -1. Level 7 lies past
    // kLevels and is refused as well.
    PaneSplitModel none = Model(kDvr, 0);
    for (int level = 0; level < PaneSplitModel::kLevels; ++level)
        EXPECT_EQ(none.PressSplit(level), PaneSplitModel::Press::Refused) << level;
    EXPECT_EQ(none.level, -1);
    EXPECT_EQ(none.PressSplit(7), PaneSplitModel::Press::Refused);

    PaneSplitModel model = Model(kFavorite, 0xFF);
    // At 25 panes all eight available cameras fit on one page, so a second press of 5 finds
    // nothing to change. The same holds for a second Split X.
    EXPECT_EQ(model.PressSplit(5), PaneSplitModel::Press::Changed);
    EXPECT_EQ(model.PressSplit(5), PaneSplitModel::Press::Unchanged);
    EXPECT_EQ(model.PressSplit(0), PaneSplitModel::Press::Changed);
    EXPECT_EQ(model.PressSplit(0), PaneSplitModel::Press::Unchanged);
    // Custom edits only in the custom layout, only for cameras that are
    // (not) shown, only in range.
    EXPECT_FALSE(model.AddCamera(3));
    EXPECT_FALSE(model.RemoveCamera(12));
    EXPECT_FALSE(model.AddCamera(25));
    EXPECT_FALSE(model.AddCamera(-1));
    // Split level 2 leaves the custom layout, so removing camera 0 is refused even though it is
    // shown.
    model.PressSplit(2);
    EXPECT_FALSE(model.RemoveCamera(0));
    EXPECT_EQ(model.PressCamera(25), PaneSplitModel::Press::Refused);
}

TEST(PaneSplitModelTest, RemovingFromTheCustomOrderClosesTheGap)
{
    // Split X on a fresh model shows nothing, so the three cameras added after it are all new.
    // Three cameras give side 2.
    PaneSplitModel model = Model(kDvr, 0xFFFF);
    model.PressSplit(0);
    for (int camera : {0, 2, 4})
        ASSERT_TRUE(model.AddCamera(camera));
    EXPECT_EQ(model.Side(), 2);
    // Removing the middle camera shifts camera 4 into cell 1 and leaves E from cell 2 through cell
    // 24. The mask keeps bits 0 and 4 (0x11).
    ASSERT_TRUE(model.RemoveCamera(2));
    EXPECT_EQ(model.count, 2);
    EXPECT_EQ(model.order[0], 0);
    EXPECT_EQ(model.order[1], 4);
    EXPECT_EQ(model.order[2], E);
    EXPECT_EQ(model.order[24], E);
    EXPECT_EQ(model.shownMask, 0x11u);
    EXPECT_EQ(model.Side(), 2);
}

TEST(PaneSplitModelTest, SideOfEveryOrderCount)
{
    // The side is the smallest n with n * n at least the count, and 0 for no panes. For example, 5
    // gives 3, 10 gives 4 and 17 gives 5.
    const int sides[] = {0, 1, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    for (int c = 0; c <= 25; ++c)
        EXPECT_EQ(PaneSplitModel::SideForCount(c), sides[c]) << c;
}

TEST(PaneSplitModelTest, MovesOfTheSelectionOnAThreeByThreeGrid)
{
    // Nine panes, camera 5 (position 4, the centre) missing.
    PaneSplitModel model = Model(kDvr, 0x1EF);
    model.PressSplit(3);
    ASSERT_EQ(model.Side(), 3);
    struct Move {
        int from;
        int direction;
        int to;
    };
    // The directions are 0 previous, 1 next, 2 up, 3 down, 4 left and 5 right. For example, up
    // from 1 passes the missing 4 and wraps to 7 in the same column, and right from 8 wraps to 6
    // in the same row.
    const Move moves[] = {
        {0, 0, 8}, {0, 1, 1}, {3, 1, 5}, {8, 1, 0},  // previous and next wrap; 4 is skipped
        {1, 2, 7}, {7, 2, 1}, {0, 3, 3}, {6, 3, 0},  // up and down stay in the column (4 skipped)
        {3, 4, 5}, {5, 4, 3}, {3, 5, 5}, {8, 5, 6},  // left and right stay in the row
    };
    for (const Move& m : moves)
        EXPECT_EQ(model.MoveTarget(m.direction, m.from), m.to) << m.from << " direction " << m.direction;
    // No selected pane: the search starts at position 0.
    EXPECT_EQ(model.MoveTarget(1, -1), 1);
}

TEST(PaneSplitModelTest, WithOnlyTheSelectedPaneShownEveryMoveLandsOnItself)
{
    PaneSplitModel model = Model(kDvr, 0xFFFF);
    // This is the custom layout with camera 6 alone. All six directions search the same single
    // pane and return it.
    model.PressSplit(0);
    model.AddCamera(6);
    for (int direction = 0; direction < 6; ++direction)
        EXPECT_EQ(model.MoveTarget(direction, 6), 6) << direction;
    PaneSplitModel empty = Model(kDvr, 0xFFFF);
    // A model with no press has count 0 and side 0, and a move on it returns -1.
    EXPECT_EQ(empty.Side(), 0);
    EXPECT_EQ(empty.MoveTarget(1, 0), -1);
}

TEST(PaneSplitModelTest, NeighbouringPanesShareTheirFrameLine)
{
    for (int side = 1; side <= 5; ++side) {
        const view_layout::PaneGrid& grid = view_layout::PaneLayoutTable(side);
        // Each pane rectangle is its grid cell grown by kFrame on every side, so its right minus
        // left is the cell width plus 2 * kFrame.
        const QRect first = PaneSplitModel::PaneRect(0, side);
        EXPECT_EQ(first.left(), grid.x);
        EXPECT_EQ(first.top(), grid.y);
        EXPECT_EQ(first.right() - first.left(), grid.width + 2 * CVideoPane::kFrame);
        EXPECT_EQ(first.bottom() - first.top(), grid.height + 2 * CVideoPane::kFrame);
        if (side > 1) {
            // Neighbours overlap by one frame width: pane 1 starts kFrame before pane 0's right
            // edge. Pane `side`, the first of the second row, starts kFrame above pane 0's bottom.
            EXPECT_EQ(PaneSplitModel::PaneRect(1, side).left(), first.right() - CVideoPane::kFrame);
            EXPECT_EQ(PaneSplitModel::PaneRect(side, side).top(), first.bottom() - CVideoPane::kFrame);
        }
        // Index side * side is one past the last pane, and side 0 has no grid; both give a null
        // rectangle.
        EXPECT_TRUE(PaneSplitModel::PaneRect(side * side, side).isNull());
    }
    EXPECT_TRUE(PaneSplitModel::PaneRect(0, 0).isNull());
}

}  // namespace
