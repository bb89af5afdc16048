// The navigation tree control: node images by kind and state, record
// ownership, and double clicks that never expand.
#include "controls/CDvrTreeCtrl.h"

#include "ControlTestSupport.h"

namespace {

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
    const Case cases[] = {
        {NODE_DVR, 0, 0},  {NODE_DVR, 1, 2},   {NODE_DVR, 2, 1},      {NODE_DVR, 3, 1},      {NODE_DVR, 4, 3},
        {NODE_DVR, 5, 0},  {NODE_DVR, 16, 13}, {NODE_DVR, 17, 13},    {NODE_DVR, 18, 14},    {NODE_DVR, 19, 14},
        {NODE_FAVORITE, 1, 2}, {NODE_FAVORITE, 0, 0}, {NODE_CAMERA, 1, 4}, {NODE_CAMERA, 0x1E, 5},
        {NODE_CAMERA, 0x1F, 4},
    };
    RecordingOwner owner;
    CDvrTreeCtrl tree;
    tree.Create(TVS_HASBUTTONS, QRect(0, 0, 200, 200), &owner, 4000);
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
    for (int i = 0; i < 3; ++i)
        tree.SetNodeImage(tree.InsertItem(QStringLiteral("cam"), dvr), Record(NODE_CAMERA, 1));
    std::vector<std::uintptr_t> reported;
    owner.onMessage = [&](UINT msg, WPARAM, LPARAM lParam) {
        auto* header = reinterpret_cast<NotifyHeader*>(lParam);
        if (msg == WM_NOTIFY && header->code == TVN_DELETEITEM)
            reported.push_back(1);
    };
    // Run under the sanitizer build, a double free or leak shows here.
    EXPECT_TRUE(tree.DeleteItem(dvr));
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
    ASSERT_TRUE(tree.GetItemRect(group, &label, TRUE));
    std::vector<UINT> codes;
    owner.onMessage = [&](UINT msg, WPARAM, LPARAM lParam) {
        if (msg == WM_NOTIFY)
            codes.push_back(reinterpret_cast<NotifyHeader*>(lParam)->code);
    };
    TestMouse mouse(owner);
    mouse.DoubleClick(tree.viewport()->mapTo(&owner, label.center()));
    EXPECT_FALSE(tree.GetItemState(group, TVIS_EXPANDED));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), NM_DBLCLK), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), NM_CLICK), 0) << "clicks are the control's own";
    EXPECT_EQ(tree.GetSelectedItem(), group) << "the click selected the item under the pointer";
}

}  // namespace
