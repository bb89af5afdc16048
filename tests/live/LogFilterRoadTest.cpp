// The operation log's filters in the running program: a Manager opens the
// setup's log page, drops the category filter down and clicks the check
// boxes inside the open list. Each click turns its box off or on again, as
// the list shows it, and the "All" item follows the others.
#include "MainWindowTestSupport.h"

#include "controls/CCheckComboBox.h"
#include "setup/CLogSearchPage.h"

#include "../setup/SetupPageChoice.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>

namespace {

using LogFilterRoadTest = ManagerRoadTest;

// The check box of a row of the open list as the list shows it.
QImage ShownBox(CCheckComboBox& combo, int row)
{
    QAbstractItemView* list = combo.view();
    const QRect item = list->visualRect(list->model()->index(row, 0));
    return list->viewport()->grab(QRect(item.left(), item.top(), combo.CheckBoxWidth(), item.height())).toImage();
}

void ClickBox(CCheckComboBox& combo, int row)
{
    QAbstractItemView* list = combo.view();
    const QRect item = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(combo.CheckBoxWidth() / 2, item.center().y()));
}

TEST_F(LogFilterRoadTest, TheBoxesInsideTheOpenCategoryListTurnOffAndOnAgain)
{
    AddUser(1, "alice", "a1", CKUVView::kUserLevelManager);
    ASSERT_NO_FATAL_FAILURE(OpenAndLogIn());

    bool ran = false;
    CSetupDialog::SetScript([&](CSetupDialog& dialog) {
        ran = true;
        ChooseSetupPage(dialog, 61384);
        auto* page = dynamic_cast<CLogSearchPage*>(dialog.Page(PAGE_LOG));
        ASSERT_NE(page, nullptr);
        CCheckComboBox& combo = *page->CategoryFilter();
        ASSERT_GE(combo.count(), 4);
        ASSERT_EQ(combo.currentIndex(), 0);
        // The list drops down as a click on the combo's arrow opens it.
        QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, QPoint(combo.width() - 8, combo.height() / 2));
        ASSERT_TRUE(WaitUntil([&] { return combo.IsListOpen(); }));
        const QImage ticked = ShownBox(combo, 2);

        ClickBox(combo, 2);
        EXPECT_TRUE(combo.IsListOpen());
        EXPECT_EQ(combo.GetCheck(2), 0);
        EXPECT_EQ(combo.GetCheck(0), 0) << "not all are chosen now";
        EXPECT_EQ(combo.GetCheck(3), 1);
        QTest::qWait(50);
        EXPECT_NE(ShownBox(combo, 2), ticked) << "the list shows the box off";

        ClickBox(combo, 2);
        EXPECT_EQ(combo.GetCheck(2), 1);
        EXPECT_EQ(combo.GetCheck(0), 1) << "all are chosen again";
        QTest::qWait(50);
        EXPECT_EQ(ShownBox(combo, 2), ticked) << "the list shows the box on again";

        // "All" inside the list turns every box off.
        ClickBox(combo, 0);
        for (int i = 0; i < combo.count(); ++i)
            EXPECT_EQ(combo.GetCheck(i), 0) << i;
        QTest::qWait(50);
        EXPECT_NE(ShownBox(combo, 3), ticked);
        EXPECT_TRUE(combo.IsListOpen());
        combo.hidePopup();
        dialog.CancelButton()->click();
    });
    ClickSkinButton(view->m_btnConfig);
    EXPECT_TRUE(ran);
}

}  // namespace
