// The rotation setup page on the work copy of a small installation: free
// indexes, inserting after a point (with the shift of the rows after it),
// deletes, refused renames and the dwell-time clamp.
#include "setup/CDwellTimeDialog.h"
#include "setup/CRotationPage.h"
#include "setup/CSetupDialog.h"


#include "SetupTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {


// Each test opens a Manager's rotation page on the filled installation's work copy. The rotation
// root is expanded at once, before any test looks for a rotation node.
class RotationPageTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        FillInstallation();
        m_dialog = std::make_unique<CSetupDialog>(nullptr, SetupUser{1, QStringLiteral("admin"), QString(), true});
        m_page = std::make_unique<CRotationPage>(m_dialog.get());
        // This points into the page and stays valid only while m_page lives, which is why TearDown
        // drops the page first.
        m_tree = &m_page->Assignments()->Tree();
        m_tree->Expand(m_page->RotationRoot(), TVE_EXPAND);
    }
    void TearDown() override
    {
        m_page.reset();
        m_dialog.reset();
        SetupTest::TearDown();
    }

    // Expands the rotation and returns the child whose stored point order equals pointIndex, or
    // nullptr. It matches on node data, not on the label, because labels also carry the dwell
    // time.
    HTREEITEM PointNode(int rotation, int pointIndex)
    {
        HTREEITEM r = m_page->FindRotationNode(rotation);
        m_tree->Expand(r, TVE_EXPAND);
        for (HTREEITEM node = m_tree->GetChildItem(r); node; node = m_tree->GetNextSiblingItem(node))
            if (m_page->Assignments()->Data(node)->order == pointIndex)
                return node;
        return nullptr;
    }
    // A node of the DVR / favourite tree by its label path.
    HTREEITEM Source(std::initializer_list<const char*> path)
    {
        // Matches the first label among the roots (a later root with the same label wins), then
        // each further label under the node found so far, expanding that node first. Any miss
        // gives nullptr.
        CSetupTreePane* pane = m_page->Source();
        HTREEITEM node = nullptr;
        for (const char* label : path) {
            HTREEITEM parent = node;
            if (!parent) {
                for (HTREEITEM root = pane->Tree().GetRootItem(); root; root = pane->Tree().GetNextSiblingItem(root))
                    if (pane->Tree().GetItemText(root) == QString::fromLatin1(label))
                        node = root;
            } else {
                pane->Tree().Expand(parent, TVE_EXPAND);
                node = pane->FindItemByName(QString::fromLatin1(label), parent, 0);
            }
            if (!node)
                return nullptr;
        }
        return node;
    }
    // Reads from the work copy, ordered by INDEX. In the expected strings the columns are joined
    // by "|" in this SELECT order. A dropped table reads as "<no table>".
    static QStringList Points(int rotation)
    {
        return WorkCopyRows(QStringLiteral("SELECT INDEX, DVRFAV, CAM_ID, TYPE, TIME FROM POINT_%1 ORDER BY INDEX").arg(rotation));
    }
    // Replaces every point of a rotation in the work copy. Each new point has DVRFAV 0, CAM_ID -1,
    // TYPE 1 and TIME 10 + index, so index 3 has TIME 13. The page sees the new points only after
    // RefreshTrees.
    static void SetPoints(int rotation, std::initializer_list<int> indexes)
    {
        CDbSession s;
        // An ASSERT in this void helper ends the helper only, not the test.
        ASSERT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s), S_OK);
        s.Execute(QStringLiteral("DELETE FROM POINT_%1").arg(rotation));
        for (int i : indexes)
            s.Execute(QStringLiteral("INSERT INTO POINT_%1 (INDEX, DVRFAV, CAM_ID, TYPE, TIME) VALUES (?, 0, -1, 1, ?)").arg(rotation), {i, 10 + i});
        CloseDatabase(s);
    }

    std::unique_ptr<CSetupDialog> m_dialog;
    std::unique_ptr<CRotationPage> m_page;
    CTreeCtrl* m_tree = nullptr;
};

TEST_F(RotationPageTest, NewRotationsTakeTheFirstFreeIndexAndName)
{
    HTREEITEM first = m_page->AddRotation();
    // Ending the label edit at once accepts the generated name.
    m_tree->EndEditLabelNow(TRUE);
    EXPECT_EQ(m_tree->GetItemText(first), QStringLiteral("NEW ROTATION 0"));
    // The name's number and the INDEX are found separately. Rotation 0 already exists, so the
    // first new rotation is named "NEW ROTATION 0" but takes INDEX 1.
    EXPECT_EQ(m_page->Assignments()->Data(first)->index, 1);
    EXPECT_EQ(Points(1), QStringList());
    HTREEITEM second = m_page->AddRotation();
    m_tree->EndEditLabelNow(TRUE);
    EXPECT_EQ(m_tree->GetItemText(second), QStringLiteral("NEW ROTATION 1"));
    EXPECT_EQ(m_page->Assignments()->Data(second)->index, 2);

    // Deleting rotation 1 frees its INDEX; rotation 0 ("Night") goes from
    // the users too.
    m_prompt->AnswerMessageBox(IDYES);
    // Deleting drops the rotation's point table itself, which then reads as "<no table>".
    m_page->DeleteRotationNode(first);
    EXPECT_EQ(CRotationPage::FirstFreeRotationIndex(), 1);
    EXPECT_EQ(Points(1), QStringList{QStringLiteral("<no table>")});
    CDbSession s;
    ASSERT_EQ(OpenDatabase(MainDatabasePath(true), DatabasePassword(), s), S_OK);
    // User 1 now names rotation 0 in ROT0 and ROT2 and rotation 2 in ROT1, so the test can check
    // that only the slots naming the deleted rotation are cleared.
    ASSERT_EQ(s.Execute(QStringLiteral("UPDATE USER_TABLE SET ROT0 = 0, ROT1 = 2, ROT2 = 0 WHERE INDEX = 1")), S_OK);
    CloseDatabase(s);
    m_prompt->AnswerMessageBox(IDYES);
    m_page->DeleteRotationNode(m_page->FindRotationNode(0));
    EXPECT_TRUE(WorkCopyRows(QStringLiteral("SELECT ROT_INDEX FROM USERROT_1 WHERE ROT_INDEX = 0")).isEmpty());
    // Cleared slots become -1; the slot holding 2 is kept.
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT ROT0, ROT1, ROT2 FROM USER_TABLE WHERE INDEX = 1")), QStringList{QStringLiteral("-1|2|-1")});
    // With 0 and 1 both free, the lowest free index is 0.
    EXPECT_EQ(CRotationPage::FirstFreeRotationIndex(), 0);
}

TEST_F(RotationPageTest, DropsInsertAfterTheTargetOrIntoTheFirstGap)
{
    // Points 0 to 4 get TIME 10 to 14. DropWithSeconds takes a source node, a target node and a
    // dwell time in seconds; it returns the new tree node, or nullptr when it refuses the drop.
    SetPoints(0, {0, 1, 2, 3, 4});
    m_page->RefreshTrees();
    // After point 2: the new point is 3, the old 3 and 4 become 4 and 5.
    HTREEITEM added = m_page->DropWithSeconds(Source({"DVR", "Building A", "Lobby", "Cam 2"}), PointNode(0, 2), 45);
    ASSERT_TRUE(added);
    // The shifted rows keep TIME 13 and 14, which shows they were moved up by one and not
    // rewritten.
    EXPECT_EQ(Points(0), (QStringList{"0|0|-1|1|10", "1|0|-1|1|11", "2|0|-1|1|12", "3|0|1|3|45", "4|0|-1|1|13", "5|0|-1|1|14"}));
    // The seconds are right-aligned in five characters, followed by the camera name and the DVR
    // name.
    EXPECT_EQ(m_tree->GetItemText(added), QStringLiteral("[   45 sec] Cam 2_Lobby"));
    EXPECT_EQ(m_tree->GetNextSiblingItem(PointNode(0, 2)), added);
    EXPECT_TRUE(PointNode(0, 5));

    // Into a rotation with a gap: the first gap, the node shown last.
    SetPoints(0, {0, 1, 3});
    m_page->RefreshTrees();
    // A drop on the rotation node itself takes the first gap: with points 0, 1 and 3 that is 2.
    // The new node is still placed last among its siblings.
    HTREEITEM favorite = m_page->DropWithSeconds(Source({"FAV", "Parking"}), m_page->FindRotationNode(0), 7);
    ASSERT_TRUE(favorite);
    EXPECT_EQ(Points(0).value(2), QStringLiteral("2|1|-1|2|7"));
    EXPECT_EQ(m_tree->GetNextSiblingItem(favorite), nullptr);

    // No drop onto the root, none of a favourite's camera, none without a time.
    EXPECT_FALSE(m_page->DropWithSeconds(Source({"DVR", "Building A", "Lobby"}), m_page->RotationRoot(), 5));
    EXPECT_FALSE(m_page->DropWithSeconds(Source({"DVR", "Building A", "Lobby"}), m_page->FindRotationNode(0), 0));
    HTREEITEM entrance = Source({"FAV", "Entrance"});
    m_page->Source()->Tree().Expand(entrance, TVE_EXPAND);
    EXPECT_FALSE(m_page->DropWithSeconds(m_page->Source()->Tree().GetChildItem(entrance), m_page->FindRotationNode(0), 5));
    EXPECT_EQ(Points(0).size(), 4);

    // After point 3 of 0-4 is deleted, a drop after point 2 takes 3 and
    // shifts nothing.
    SetPoints(0, {0, 1, 2, 3, 4});
    // Once point 3 is deleted, index 3 is free, so the drop after point 2 takes it and point 4
    // stays at 4.
    m_page->RefreshTrees();
    m_prompt->AnswerMessageBox(IDYES);
    m_page->DeleteViewPoints(PointNode(0, 3));
    m_page->DropWithSeconds(Source({"DVR", "Building A", "Lobby"}), PointNode(0, 2), 9);
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT INDEX FROM POINT_0 ORDER BY INDEX")), (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_TRUE(PointNode(0, 4));
}

TEST_F(RotationPageTest, DeletesRenamesAndDwellTimes)
{
    SetPoints(0, {0, 1, 2, 3, 4});
    m_page->RefreshTrees();
    // Three selected points: exactly those rows.
    for (int i : {1, 2, 4})
        m_page->Assignments()->AddToSelection(PointNode(0, i));
    // Points 1, 2 and 4 are selected together, so deleting from one of them removes all three.
    m_prompt->AnswerMessageBox(IDYES);
    m_page->DeleteViewPoints(PointNode(0, 1));
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT INDEX FROM POINT_0 ORDER BY INDEX")), (QStringList{"0", "3"}));
    // On a rotation: every point, the rotation stays.
    m_prompt->AnswerMessageBox(IDYES);
    // Deleting on the rotation node empties its table but keeps the table, so the result is an
    // empty list and not "<no table>".
    m_page->DeleteViewPoints(m_page->FindRotationNode(0));
    EXPECT_EQ(Points(0), QStringList());
    EXPECT_TRUE(m_page->FindRotationNode(0));

    HTREEITEM night = m_page->FindRotationNode(0);
    m_page->AddRotation();
    m_tree->EndEditLabelNow(TRUE);
    // EndRename returns true when the new name is taken. It refuses the rotation's own name in
    // other case, the new rotation's name in other case and spacing, and a blank name.
    const struct {
        const char* text;
        bool taken;
    } cases[] = {{"NIGHT", false}, {"new rotation0", false}, {"  ", false}, {"Late shift", true}};
    for (const auto& c : cases)
        EXPECT_EQ(m_page->EndRename(night, QString::fromLatin1(c.text)), c.taken) << c.text;
    // Only the accepted rename reaches the work copy.
    EXPECT_EQ(WorkCopyRows(QStringLiteral("SELECT ROT_NAME FROM USERROT_1 WHERE ROT_INDEX = 0")), QStringList{QStringLiteral("Late shift")});

    // Dwell times: a changed value and the label made again from the row.
    SetPoints(0, {0});
    m_page->RefreshTrees();
    // The TIME column is rewritten and the label is built again from the row. A point with CAM_ID
    // -1 is labelled with the DVR name alone.
    m_page->ChangeDwellTime(PointNode(0, 0), 90);
    EXPECT_EQ(Points(0), QStringList{QStringLiteral("0|0|-1|1|90")});
    EXPECT_EQ(m_tree->GetItemText(PointNode(0, 0)), QStringLiteral("[   90 sec] Lobby"));
}

TEST_F(RotationPageTest, DwellTimeDialogClampsAndRefusesZero)
{
    // Empty text and "0" give 0. The cap is 31536000 seconds (365 × 86400). A number too long to
    // parse gives 0, not the cap.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"", 0}, {"0", 0}, {"1", 1}, {"31536000", 31536000}, {"31536001", 31536000}, {"99999999999999999999", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CDwellTimeDialog::Clamped(QString::fromLatin1(c.text)), c.value) << c.text;

    CDwellTimeDialog dialog(nullptr, 60);
    dialog.show();
    dialog.Edit()->clear();
    // The edit clamps while the keys arrive, so eight nines show the cap.
    QTest::keyClicks(dialog.Edit(), QStringLiteral("99999999"));
    EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("31536000"));
    dialog.Edit()->setText(QStringLiteral("0"));
    // OK with 0 is refused and the dialog stays shown.
    dialog.OnOk();
    EXPECT_TRUE(dialog.isVisible()) << "OK with 0 keeps the dialog open";
    dialog.Edit()->setText(QStringLiteral("15"));
    // A zero-time timer queues the click so that it runs inside DoModal's event loop; a direct
    // click before DoModal would come before the loop starts.
    QTimer::singleShot(0, dialog.OkButton(), &QPushButton::click);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Value(), 15);
}

}  // namespace
