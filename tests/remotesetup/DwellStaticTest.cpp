// The number cells of the Display Setup page: typed digits, clicks, the wrap
// at both ends, the texts, and the number told to the page when the mouse
// leaves.
#include "remotesetup/CDwellStatic.h"
#include "remotesetup/DisplayLayoutDrawing.h"
#include "remotesetup/RemoteSetupMessages.h"

#include "platform/CMessageTarget.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Serves as the cell's parent and keeps the wParam and lParam of each UM_SETTING_CHANGED message
// it receives; other messages are ignored.
class RecordingParent : public QWidget, public CMessageTarget {
public:
    std::vector<std::pair<WPARAM, LPARAM>> changes;

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == UM_SETTING_CHANGED)
            changes.emplace_back(wParam, lParam);
        return 0;
    }
};

class DwellStaticTest : public ::testing::Test {
protected:
    // The cell is a Qt child of parent, which deletes it; showing parent lets the cell receive
    // mouse and key events.
    void SetUp() override
    {
        parent.resize(200, 100);
        cell = new CDwellStatic(&parent);
        cell->setGeometry(10, 10, 100, 30);
        parent.show();
    }
    // The mouse comes to rest on the cell (typing starts afresh).
    void Enter()
    {
        // The local point (5, 5) lies inside the cell; (15, 15) is the same point in the parent,
        // since the cell starts at (10, 10).
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QCoreApplication::sendEvent(cell, &enter);
    }
    void Leave()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(cell, &leave);
    }
    void Type(const char* digits)
    {
        for (const char* d = digits; *d; ++d)
            QTest::keyClick(cell, Qt::Key(Qt::Key_0 + (*d - '0')));
    }
    // Clicks at (5, 5) inside the cell with no modifier keys.
    void Click(Qt::MouseButton button) { QTest::mouseClick(cell, button, {}, QPoint(5, 5)); }

    RecordingParent parent;
    CDwellStatic* cell = nullptr;
};

// Each row starts from a value of 1 and enters afresh. With 16 cameras, 1 then 5 makes 15; with 4
// cameras, 1 then 5 leaves just 5, which is above the count, so N/A shows.
TEST_F(DwellStaticTest, TypedDigitsInCameraModeWrapAboveTheCameraCount)
{
    struct Row {
        int maximum;
        const char* typed;
        const char* shown;
    } const rows[] = {
        {16, "15", "15"},  // 1 then a digit 0-6 makes 10-16
        {16, "16", "16"},
        {16, "17", "7"},   // 7 is no second digit
        {16, "3", "3"},
        {4, "5", "N/A"},   // above the count: 0
        {4, "4", "4"},
        {4, "15", "N/A"},  // only counts above 9 take two digits
        {16, "0", "N/A"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        cell->SetValue(CDwellStatic::CellId(2, 3), 1, r.maximum, CDwellStatic::kCameraMode);
        Enter();
        Type(r.typed);
        EXPECT_EQ(cell->Text(), QString::fromLatin1(r.shown));
        Leave();
    }
}

TEST_F(DwellStaticTest, ClicksStepFromTheShownNumberAndWrap)
{
    // From N/A, counted as 0, the right button steps up to 1 and the left steps down; below 0 the
    // number wraps to the count of 16, and above 16 it wraps back to N/A.
    cell->SetValue(CDwellStatic::CellId(0, 0), 0xF3 + 1, 16, CDwellStatic::kCameraMode);
    EXPECT_EQ(cell->Text(), "N/A");  // a byte of 0xF0 or more shows no camera
    Click(Qt::RightButton);
    EXPECT_EQ(cell->Text(), "1");
    Click(Qt::LeftButton);
    EXPECT_EQ(cell->Text(), "N/A");
    Click(Qt::LeftButton);
    EXPECT_EQ(cell->Text(), "16");
    Click(Qt::RightButton);
    EXPECT_EQ(cell->Text(), "N/A");
    // Resting on the cell does not change what it shows.
    cell->SetValue(CDwellStatic::CellId(0, 0), 9, 16, CDwellStatic::kCameraMode);
    Enter();
    Click(Qt::LeftButton);
    EXPECT_EQ(cell->Text(), "8");
}

// In dwell mode the steps wrap between 99 and 0.
TEST_F(DwellStaticTest, DwellCellTakesTwoDigitsAndWrapsAt99)
{
    cell->SetValue(CDwellStatic::CellId(1, CDwellStatic::kDwellCell), 7, 99, CDwellStatic::kDwellMode);
    EXPECT_TRUE(cell->Text().startsWith("Dwell : 7 "));
    Enter();
    // Two typed digits make 45, and a right click steps from it to 46.
    Type("45");
    EXPECT_TRUE(cell->Text().startsWith("Dwell : 45 "));
    EXPECT_EQ(cell->ShownNumber(), 45);
    Click(Qt::RightButton);
    EXPECT_EQ(cell->ShownNumber(), 46);
    // A third digit starts again.
    Type("8");
    EXPECT_EQ(cell->ShownNumber(), 8);
    // With the value reset to 99, right wraps to 0 and left wraps back to 99.
    cell->SetValue(cell->Id(), 99, 99, CDwellStatic::kDwellMode);
    Click(Qt::RightButton);
    EXPECT_EQ(cell->ShownNumber(), 0);
    Click(Qt::LeftButton);
    EXPECT_EQ(cell->ShownNumber(), 99);
}

// A change is sent only when the mouse leaves after entering, and only while the cell is enabled.
TEST_F(DwellStaticTest, LeavingTellsThePageTheShownNumber)
{
    cell->SetValue(CDwellStatic::CellId(5, 2), 3, 16, CDwellStatic::kCameraMode);
    Leave();  // never entered: nothing
    EXPECT_TRUE(parent.changes.empty());
    Enter();
    // Entering marks the cell pressed, and leaving clears the mark.
    EXPECT_TRUE(cell->Pressed());
    Type("12");
    Leave();
    EXPECT_FALSE(cell->Pressed());
    ASSERT_EQ(parent.changes.size(), 1u);
    // wParam carries the cell position 5, 2 as 5 * 65536 + 2 = 327682, the first part in the high
    // 16 bits; lParam carries the shown number.
    EXPECT_EQ(parent.changes[0].first, WPARAM(5 * 65536 + 2));
    EXPECT_EQ(parent.changes[0].second, LPARAM(12));
    // "N/A" is told as 0.
    Enter();
    Type("0");
    Leave();
    EXPECT_EQ(parent.changes.back().second, LPARAM(0));
    // A greyed cell tells nothing.
    cell->setEnabled(false);
    Enter();
    Leave();
    EXPECT_EQ(parent.changes.size(), 2u);
}

// In these rows, model 7 variant 1 maps layouts 0 and 3 to entries 10 and 11, and the others use
// the layout number as the entry; layout 9 and entry 11 have one group and no dwell rectangle.
TEST(DisplayLayoutDrawingTest, EntriesAndTheirFourCameraReplacements)
{
    struct Row {
        int layout, model, variant, entry, groups, cells;
        QPoint secondFrame;
        QRect lastCell;
        bool dwell;
    } const rows[] = {
        {0, 3, 0, 0, 16, 1, QPoint(156, 18), QRect(QPoint(4, 16), QPoint(125, 59)), true},
        {1, 3, 0, 1, 8, 2, QPoint(156, 18), QRect(QPoint(65, 16), QPoint(125, 159)), true},
        {2, 3, 0, 2, 8, 2, QPoint(156, 18), QRect(QPoint(4, 88), QPoint(125, 159)), true},
        {3, 3, 0, 3, 4, 4, QPoint(298, 18), QRect(QPoint(136, 88), QPoint(267, 159)), true},
        {6, 3, 0, 6, 4, 9, QPoint(298, 18), QRect(QPoint(180, 112), QPoint(267, 159)), true},
        {8, 3, 0, 8, 4, 13, QPoint(298, 18), QRect(QPoint(202, 124), QPoint(267, 159)), true},
        {9, 3, 0, 9, 1, 16, QPoint(), QRect(QPoint(415, 298), QPoint(551, 391)), false},
        {0, 7, 0, 0, 16, 1, QPoint(156, 18), QRect(QPoint(4, 16), QPoint(125, 59)), true},
        {0, 7, 1, 10, 4, 1, QPoint(156, 18), QRect(QPoint(4, 16), QPoint(125, 59)), true},
        {3, 7, 1, 11, 1, 4, QPoint(), QRect(QPoint(136, 104), QPoint(267, 191)), false},
    };
    for (const Row& r : rows) {
        // The trace key packs the three inputs, so layout 3, model 7, variant 1 shows as 371.
        SCOPED_TRACE(r.layout * 100 + r.model * 10 + r.variant);
        const int entry = DisplayLayoutDrawingIndex(r.layout, r.model, r.variant);
        ASSERT_EQ(entry, r.entry);
        const DisplayLayoutDrawing& d = DisplayLayoutDrawingEntry(entry);
        EXPECT_EQ(d.groups, r.groups);
        EXPECT_EQ(d.cells, r.cells);
        // framePositions[1] is checked only when there are at least two groups.
        if (r.groups > 1) {
            EXPECT_EQ(d.framePositions[1], r.secondFrame);
        }
        EXPECT_EQ(d.cellRects[r.cells - 1], r.lastCell);
        // A null dwell rectangle marks an entry with no dwell cell.
        EXPECT_EQ(!d.dwellRect.isNull(), r.dwell);
        // Every cell lies inside its frame and no two overlap.
        const QRect frame(QPoint(0, 0), d.frame);
        for (int i = 0; i < d.cells; ++i) {
            EXPECT_TRUE(frame.contains(d.cellRects[i])) << i;
            for (int j = i + 1; j < d.cells; ++j)
                EXPECT_FALSE(d.cellRects[i].intersects(d.cellRects[j])) << i << " " << j;
        }
    }
}

}  // namespace
