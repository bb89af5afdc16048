// The navigation tree control: node images by kind and state, record
// ownership, and double clicks that never expand.
#include "controls/CDvrTreeCtrl.h"
#include "controls/ControlWindows.h"

#include "ControlTestSupport.h"

namespace {

// Builds a heap record whose kind field is the kind ORed with the state; SetNodeImage hands it to
// the tree, which frees it with its item, as the deletion test checks.
TreeItemData* Record(DWORD kind, DWORD state)
{
    auto* record = new TreeItemData;
    record->kind = kind | state;
    return record;
}

TEST(DvrTreeCtrl, NodeImagesFollowKindAndState)
{
    struct Case {
        DWORD kind;
        DWORD state;
        int image;
    };
    // Each kind and state pair maps to one normal image, and every case also expects the selected
    // image to be that index plus the offset of 15 that GetSelectedOffset reports.
    const Case cases[] = {
        {NODE_DVR, 0, 0},  {NODE_DVR, 1, 2},   {NODE_DVR, 2, 1},      {NODE_DVR, 3, 1},      {NODE_DVR, 4, 3},
        {NODE_DVR, 5, 0},  {NODE_DVR, 16, 13}, {NODE_DVR, 17, 13},    {NODE_DVR, 18, 14},    {NODE_DVR, 19, 14},
        {NODE_FAVORITE, 1, 2}, {NODE_FAVORITE, 0, 0}, {NODE_CAMERA, 1, 4}, {NODE_CAMERA, 0x1E, 5},
        {NODE_CAMERA, 0x1F, 4},
    };
    RecordingOwner owner;
    CDvrTreeCtrl tree;
    tree.Create(TVS_HASBUTTONS, QRect(0, 0, 200, 200), &owner, 4000);
    // A 30-cell strip of 20-pixel images covers every index the cases reach, up to 14 + 15 = 29.
    QImage strip(20 * 30, 20, QImage::Format_RGB32);
    strip.fill(Qt::blue);
    auto images = std::make_unique<CImageList>();
    ASSERT_TRUE(images->Create(strip, 20));
    tree.SetImageList(std::move(images), TVSIL_NORMAL);
    EXPECT_EQ(tree.GetSelectedOffset(), 15);
    for (const Case& c : cases) {
        HTREEITEM item = tree.InsertItem(QStringLiteral("node"));
        tree.SetNodeImage(item, Record(c.kind, c.state));
        int image = -1, selected = -1;
        tree.GetItemImage(item, image, selected);
        EXPECT_EQ(image, c.image) << std::hex << c.kind << " state " << c.state;
        EXPECT_EQ(selected, c.image + 15);
    }
    HTREEITEM group = tree.InsertItem(QStringLiteral("group"));
    // A null record marks a group node, which gets image 12.
    tree.SetNodeImage(group, nullptr);
    int image = -1, selected = -1;
    tree.GetItemImage(group, image, selected);
    EXPECT_EQ(image, 12);
    // Another kind only takes the record.
    HTREEITEM other = tree.InsertItem(QStringLiteral("other"), 7, 7);
    tree.SetNodeImage(other, Record(NODE_ROTATION, 0));
    tree.GetItemImage(other, image, selected);
    EXPECT_EQ(image, 7);
    EXPECT_NE(tree.GetNodeRecord(other), nullptr);
}

TEST(DvrTreeCtrl, DeletingAnItemFreesItsRecordAndItsChildrensOnce)
{
    RecordingOwner owner;
    CDvrTreeCtrl tree;
    tree.Create(TVS_HASBUTTONS, QRect(0, 0, 200, 200), &owner, 4000);
    HTREEITEM dvr = tree.InsertItem(QStringLiteral("DVR"));
    tree.SetNodeImage(dvr, Record(NODE_DVR, 1));
    // Three camera children under the DVR node, each with its own record, so one DeleteItem must
    // free four records.
    for (int i = 0; i < 3; ++i)
        tree.SetNodeImage(tree.InsertItem(QStringLiteral("cam"), dvr), Record(NODE_CAMERA, 1));
    std::vector<std::uintptr_t> reported;
    // Counts any TVN_DELETEITEM notification that reaches the owner; none is expected.
    owner.onMessage = [&](UINT msg, WPARAM, LPARAM lParam) {
        auto* header = reinterpret_cast<NotifyHeader*>(lParam);
        if (msg == WM_NOTIFY && header->code == TVN_DELETEITEM)
            reported.push_back(1);
    };
    // Run under the sanitizer build, a double free or leak shows here.
    EXPECT_TRUE(tree.DeleteItem(dvr));
    // Deleting the parent removes its children too, leaving no items.
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_TRUE(reported.empty()) << "the control handles the deletions itself";
}

TEST(DvrTreeCtrl, DoubleClickNotifiesThePaneAndNeverExpands)
{
    RecordingOwner owner;
    CDvrTreeCtrl tree;
    tree.Create(TVS_HASBUTTONS | TVS_LINESATROOT, QRect(0, 0, 300, 200), &owner, 4000);
    HTREEITEM group = tree.InsertItem(QStringLiteral("Group"));
    tree.SetNodeImage(group, nullptr);
    tree.SetNodeImage(tree.InsertItem(QStringLiteral("DVR"), group), Record(NODE_DVR, 0));
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QRect label;
    // The group row's label rect; its centre, mapped from the viewport to owner coordinates, is
    // where the double click goes.
    ASSERT_TRUE(tree.GetItemRect(group, &label, TRUE));
    std::vector<UINT> codes;
    owner.onMessage = [&](UINT msg, WPARAM, LPARAM lParam) {
        if (msg == WM_NOTIFY)
            codes.push_back(reinterpret_cast<NotifyHeader*>(lParam)->code);
    };
    TestMouse mouse(owner);
    // The tree keeps the group collapsed, sends exactly one NM_DBLCLK and no NM_CLICK to the
    // owner, and the first press selects the group.
    mouse.DoubleClick(tree.viewport()->mapTo(&owner, label.center()));
    EXPECT_FALSE(tree.GetItemState(group, TVIS_EXPANDED));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), NM_DBLCLK), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), NM_CLICK), 0) << "clicks are the control's own";
    EXPECT_EQ(tree.GetSelectedItem(), group) << "the click selected the item under the pointer";
}

}  // namespace

namespace {

// Scans the part of area inside the image, right and bottom edges included, and stops at the first
// pixel exactly equal to colour.
bool HasColour(const QImage& image, const QRect& area, QColor colour)
{
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

TEST(DvrTreeCtrl, CameraRowsShowTheirStateIconsAndTheShownNodeInOrange)
{
    // Every image of the list has a colour of its own.
    const auto cellColour = [](int i) { return QColor(i * 8, 255 - i * 8, 100); };
    QImage strip(20 * 30, 20, QImage::Format_RGB32);
    {
        QPainter p(&strip);
        for (int i = 0; i < 30; ++i)
            p.fillRect(20 * i, 0, 20, 20, cellColour(i));
    }
    auto images = std::make_unique<CImageList>();
    ASSERT_TRUE(images->Create(strip, 20));
    RecordingOwner owner;
    CDvrTreeCtrl tree;
    tree.Create(TVS_HASBUTTONS | TVS_LINESATROOT, QRect(0, 0, 300, 200), &owner, 4000);
    tree.SetImageList(std::move(images), TVSIL_NORMAL);
    HTREEITEM dvr = tree.InsertItem(QStringLiteral("DVR"));
    tree.SetNodeImage(dvr, Record(NODE_DVR, 1));
    HTREEITEM moving = tree.InsertItem(QStringLiteral("Moving camera"), dvr);
    // One camera with video and motion, another with video and recording; each row draws two state
    // icons, sampled 7 and 27 pixels from the item rect's left edge.
    tree.SetNodeImage(moving, Record(NODE_CAMERA, CAMERA_STATE_VIDEO | CAMERA_STATE_MOTION));
    HTREEITEM still = tree.InsertItem(QStringLiteral("Recording camera"), dvr);
    tree.SetNodeImage(still, Record(NODE_CAMERA, CAMERA_STATE_VIDEO | CAMERA_STATE_RECORDING));
    tree.Expand(dvr, TVE_EXPAND);
    const TreeItemData* shown = tree.GetNodeRecord(still);
    // The owner callback names the still camera's record as the node the view shows, which the
    // tree writes in orange.
    tree.SetOwner([&] { return shown; });
    // Selecting the moving camera switches its icons to the selected variants.
    tree.SelectItem(moving);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    const QImage picture = tree.viewport()->grab().toImage();
    QRect m, s;
    ASSERT_TRUE(tree.GetItemRect(moving, &m, TRUE));
    ASSERT_TRUE(tree.GetItemRect(still, &s, TRUE));
    // Selected: the selected variants (image + 15) of motion and not recording.
    EXPECT_EQ(picture.pixelColor(m.left() + 7, m.top() + 10), cellColour(6 + 15));
    EXPECT_EQ(picture.pixelColor(m.left() + 27, m.top() + 10), cellColour(9 + 15));
    // Not selected: no motion, recording.
    EXPECT_EQ(picture.pixelColor(s.left() + 7, s.top() + 10), cellColour(7));
    EXPECT_EQ(picture.pixelColor(s.left() + 27, s.top() + 10), cellColour(8));
    // The node the view shows is written in orange; the selected one is not.
    const QColor orange = ColorFromRef(CDvrTreeCtrl::kShownNodeText);
    // The text starts 41 pixels right of the item rect, past the two icons; only the shown node's
    // text has orange, while the selected row has the highlight fill around its icons.
    EXPECT_TRUE(HasColour(picture, QRect(s.left() + 41, s.top(), 200, s.height()), orange));
    EXPECT_FALSE(HasColour(picture, QRect(m.left() + 41, m.top(), 200, m.height()), orange));
    EXPECT_TRUE(HasColour(picture, QRect(m.left() - 4, m.top(), 60, 20), ColorFromRef(CDvrTreeCtrl::kHighlightFill)));
}

}  // namespace
