// Road test of a second DVR in the real main window: of the user's two DVRs
// the first to log in is shown by itself; the other logs in beside it and
// stays out of the view until the operator double-clicks it in the DVR
// tree, and a double click on the first one goes back. The DVRs differ in
// their cameras (4 and 16), and the panes show the pictures of the DVR
// chosen.
#include "MainWindowTestSupport.h"
#include "TreeTestSupport.h"

#include "panels/CDvrTreePane.h"
#include "panels/CTreePanel.h"

namespace {

class SecondDvrRoadTest : public MainWindowRoadTest {
protected:
    // The DVR whose node the view shows, or -1.
    int ShownDvr() const
    {
        const TreeItemData* node = view->m_treePanel->SelectedNode();
        return node && node->IsDvr() ? int(node->index) : -1;
    }
    // The panes 0 .. cameras - 1 are placed, alone, and show pictures of
    // that DVR's cameras in order.
    bool PanesShowDvr(int dvrIndex, int cameras) const
    {
        SessionEntry* entry = view->FindSession(dvrIndex);
        const std::vector<int> placed = PlacedPanes(*view);
        if (!entry || int(placed.size()) != cameras)
            return false;
        for (int p = 0; p < cameras; ++p) {
            CVideoPane& pane = view->m_panes[p];
            if (placed[size_t(p)] != p || pane.GetSession() != entry->session.get() || pane.GetChannel() != p ||
                !IsTestPicture(ShownPicture(pane)))
                return false;
        }
        return true;
    }
};

}  // namespace

TEST_F(SecondDvrRoadTest, TheOtherDvrLogsInBesideTheShownOneAndADoubleClickInTheTreeShowsIt)
{
    // DVR 10 with 4 cameras, DVR 11 with 16 (another MAC address), both
    // the automatic-login user's.
    DvrSimConfig small;
    small.installedMask = 0x000F;
    DvrSimConfig large;
    large.mac[2] = 0x2C;
    for (const DvrSimConfig& config : {small, large}) {
        simulators.push_back(std::make_unique<CDvrSimulator>(config));
        ASSERT_TRUE(simulators.back()->Start());
    }
    AddUser(1, "alice", "a1", CKUVView::kUserLevelAutoLogin);
    AppSessionDbTest::AddDvr(10, simulators[0]->Port());
    AppSessionDbTest::AddDvr(11, simulators[1]->Port());
    AssignDvrs(1, {{10, 0}, {11, 1}});
    SetAutoLogon(kAutoLogonLoginBit);
    OpenMainWindow();
    ASSERT_TRUE(WaitUntil([&] { return view->m_loginState == 1 && view->m_sessions.size() == 2; }));
    CDvrTreePane* tree = view->m_treePanel->DvrPane();
    auto loggedIn = [&](int dvrIndex) {
        HTREEITEM node = tree->FindDvrNode(dvrIndex);
        const TreeItemData* record = node ? tree->Tree().GetNodeRecord(node) : nullptr;
        return record && (record->State() & DVR_STATE_LOGGED_IN);
    };
    ASSERT_TRUE(WaitUntil([&] { return loggedIn(10) && loggedIn(11); }, 8000));
    const int cameras[2] = {4, 16};

    // Whichever logged in first is shown; the other stays out of the view.
    ASSERT_TRUE(WaitUntil([&] { return ShownDvr() >= 0; }, 8000));
    const int first = ShownDvr();
    const int other = first == 10 ? 11 : 10;
    ASSERT_TRUE(WaitUntil([&] { return PanesShowDvr(first, cameras[first - 10]); }, 8000));
    // The other DVR's login has brought all it brings (its configuration,
    // then its status, the last of it), and the view still shows the first.
    ASSERT_TRUE(WaitUntil([&] {
        SessionEntry* entry = view->FindSession(other);
        return entry && entry->session->m_configPartsValid && entry->session->m_configValid;
    }, 8000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ShownDvr(), first);

    // A double click on the other DVR's node shows its cameras.
    ClickTreeItem(tree->Tree(), tree->FindDvrNode(other), Qt::LeftButton, true);
    EXPECT_EQ(ShownDvr(), other);
    EXPECT_TRUE(WaitUntil([&] { return PanesShowDvr(other, cameras[other - 10]); }, 8000));

    // And one on the first DVR's node goes back.
    ClickTreeItem(tree->Tree(), tree->FindDvrNode(first), Qt::LeftButton, true);
    EXPECT_EQ(ShownDvr(), first);
    EXPECT_TRUE(WaitUntil([&] { return PanesShowDvr(first, cameras[first - 10]); }, 8000));
}
