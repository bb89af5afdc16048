// The property list on a real widget: its editors, keyboard moves, drop-down
// choices asked for synchronously, the browse button through the prompt seam
// and what its cells show.
#include "controls/CPropertyCombo.h"
#include "controls/CPropertyEdit.h"
#include "controls/CPropertyListCtrl.h"
#include "controls/ControlWindows.h"

#include "platform/CPrompt.h"
#include "platform/CScriptedPrompt.h"

#include "ControlTestSupport.h"

#include <QApplication>
#include <QPushButton>

#include <functional>

namespace {

// One row of the list: the text of the name column, the flags stored as item data, and the value
// column's text.
struct Row {
    const char* name;
    DWORD flags;
    const char* value;
};

// Rows of every kind, as a setup page fills them.
const Row kRows[] = {
    {"General", kPropertyHeading, ""},                                                   // 0
    {"Name", MakePropertyFlags(kPropertyEdit, 32), "Front door"},                        // 1
    {"MAC", kPropertyMac, "000000"},                                                     // 2
    {"Password", MakePropertyFlags(kPropertyEdit | kPropertyPassword, 4), "1234"},      // 3
    {"Port", kPropertyEdit | kPropertyDigits, "2710"},                                   // 4
    {"Auto Login", kPropertyDropDown, "No"},                                             // 5
    {"Model", 0, "16CH"},                                                                // 6
    {"Program", kPropertyBrowse, "/opt/run.exe"},                                        // 7
    {"Snapshot Folder", kPropertyBrowse | kPropertyBrowseFolder, "/data/snap/"},         // 8
};
// Row count from the array's size, so adding a row to kRows needs no other change.
constexpr int kRowCount = sizeof(kRows) / sizeof(kRows[0]);
// Index of the Port row in kRows.
constexpr int kPort = 4;

class PropertyListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted prompt is installed as the prompt handler so a browse asks it and gets its
        // queued answer instead of showing a dialog.
        m_prompt = std::make_shared<CScriptedPrompt>();
        CPrompt::SetHandler(m_prompt);
        m_owner.setFixedSize(420, 360);
        // The list fills the owner, which is fixed so cell rectangles and page sizes do not change
        // between runs.
        m_list.Create(QRect(0, 0, 400, 340), &m_owner, 4300);
        m_list.InsertColumn(0, QStringLiteral("Item"), LVCFMT_LEFT, 150);
        m_list.InsertColumn(1, QStringLiteral("Value"), LVCFMT_LEFT, 230);
        for (int i = 0; i < kRowCount; ++i) {
            m_list.InsertItem(i, QString::fromLatin1(kRows[i].name));
            m_list.SetItemText(i, 1, QString::fromLatin1(kRows[i].value));
            m_list.SetItemData(i, kRows[i].flags);
        }
        // The list asks its owner for drop-down choices by message and reads Options() as soon as
        // the message returns; the handler fills them there and counts each request.
        m_owner.onMessage = [this](UINT msg, WPARAM, LPARAM) {
            if (msg == UM_PROPLIST_GETOPTIONS) {
                m_list.Options() = {QStringLiteral("Yes"), QStringLiteral("No")};
                m_optionRequests++;
            }
        };
        m_owner.show();
        m_owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_owner));
    }
    // The handler is reset so the scripted prompt does not outlive this fixture.
    void TearDown() override { CPrompt::SetHandler(nullptr); }

    std::vector<std::pair<WPARAM, LPARAM>> Changes() const
    {
        std::vector<std::pair<WPARAM, LPARAM>> changes;
        for (const RecordedMessage& m : m_owner.messages) {
            // Each change keeps the row in wParam; lParam is 1 in every change the tests check.
            if (m.msg == UM_PROPLIST_CHANGED)
                changes.emplace_back(m.wParam, m.lParam);
        }
        return changes;
    }

    // Row of the open editor, from whichever of the two editor kinds is open; -1 when none is
    // open.
    int EditedRow() const
    {
        QWidget* editor = m_list.Editor();
        if (auto* edit = dynamic_cast<CPropertyEdit*>(editor))
            return edit->Row();
        if (auto* combo = dynamic_cast<CPropertyCombo*>(editor))
            return combo->Row();
        return -1;
    }

    // A click on the browse button, with the pointer on it.
    void ClickBrowse()
    {
        QPushButton* button = m_list.BrowseButton();
        // ASSERT in a void helper only returns from the helper; the caller goes on.
        ASSERT_NE(button, nullptr);
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        button->click();
    }

    // A key on the open editor, which must have the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* editor = m_list.Editor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, key, modifiers);
        // Pumping after the key lets posted work, such as moving the editor to another row, finish
        // before the caller checks.
        PumpFor(5);
    }

    // A click in the middle of the Port value cell.
    void ClickPort() { m_mouse.Click(m_list.viewport()->mapTo(&m_owner, m_list.GetCellRect(kPort, 1).center())); }

    // The point of the owner window, on the box's middle line, where a
    // click puts the caret before the character at position.
    QPoint PointInBox(QLineEdit& box, int position)
    {
        // Every x on the middle line is tried, and the middle of the span whose caret position is
        // the one asked for is used, so the click is not on a character boundary.
        const int y = box.height() / 2;
        int first = -1;
        int last = -1;
        for (int x = 0; x < box.width(); ++x) {
            if (box.cursorPositionAt(QPoint(x, y)) == position) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        // A failed check here does not stop the test; first and last stay -1 and the point
        // returned is just left of the box.
        EXPECT_GE(first, 0) << "no point of the box puts the caret at " << position;
        return box.mapTo(&m_owner, QPoint((first + last) / 2, y));
    }

    std::shared_ptr<CScriptedPrompt> m_prompt;
    RecordingOwner m_owner;
    // The mouse sends its events through the owner window, so all points given to it are in the
    // owner's coordinates.
    TestMouse m_mouse{m_owner};
    CPropertyListCtrl m_list;
    int m_optionRequests = 0;
};

TEST_F(PropertyListTest, EditCellSkipsRowsWithoutEditorsInTheDirectionOfTravel)
{
    struct Case {
        int row;
        int column;
        bool forward;
        int opens;  // -1: none
    };
    // Each case is a start row and column, a direction, and the row whose editor should open.
    const Case cases[] = {
        {1, 1, true, 1},    // an edit box
        {2, 1, true, 3},    // the MAC row has no editor: on to the password
        {6, 1, true, 7},    // read-only row skipped forward
        {6, 1, false, 5},   // ... and backward
        {0, 1, true, 1},    // the heading skipped
        {2, 1, false, 1},   // backward onto row 1
        {0, 1, false, -1},  // row 0 has none, and nothing before it
        {1, 0, true, -1},   // the name column is not editable here
        {9, 1, true, -1},   // past the last row
        {-1, 1, true, -1},
    };
    for (const Case& c : cases) {
        // EditCell returns the editor it opened, or null when no row from the start in that
        // direction has one.
        QWidget* editor = m_list.EditCell(c.row, c.column, c.forward);
        EXPECT_EQ(editor != nullptr, c.opens >= 0) << "row " << c.row << " forward " << c.forward;
        if (editor) {
            EXPECT_EQ(EditedRow(), c.opens) << "row " << c.row << " forward " << c.forward;
        }
        // Each case ends its editor first, so the next case starts with none open.
        m_list.EndEditing();
        PumpFor(5);
    }
    // A backward skip never lands on row 0, even when row 0 has an editor.
    m_list.SetItemData(0, kPropertyEdit);
    m_list.SetItemData(1, 0);
    EXPECT_EQ(m_list.EditCell(1, 1, false), nullptr);
    EXPECT_NE(m_list.EditCell(0, 1, false), nullptr) << "row 0 opens when asked for directly";
}

TEST_F(PropertyListTest, KeysMoveTheEditBoxFromRowToRow)
{
    ASSERT_NE(m_list.EditCell(1, 1, true), nullptr);
    Key(Qt::Key_Down);
    EXPECT_EQ(EditedRow(), 3) << "the MAC row is skipped";
    Key(Qt::Key_Up);
    EXPECT_EQ(EditedRow(), 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(m_list.Editor(), nullptr) << "moving up onto the heading opens nothing";

    ASSERT_NE(m_list.EditCell(1, 1, true), nullptr);
    // Ctrl+End goes to row 8, the last row with an editor; that row is a folder browse row, so the
    // button with the folder id comes up with it.
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(EditedRow(), 8);
    ASSERT_NE(m_list.BrowseButton(), nullptr);
    EXPECT_EQ(GetDlgCtrlID(m_list.BrowseButton()), IDC_PROPERTY_BROWSE_FOLDER);
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(EditedRow(), 1);
    EXPECT_EQ(m_list.BrowseButton(), nullptr) << "the button goes with its row";

    // Tab and Enter go to the next editable row; in the last row they close.
    Key(Qt::Key_Tab);
    EXPECT_EQ(EditedRow(), 3);
    ASSERT_NE(m_list.EditCell(8, 1, true), nullptr);
    // Row 8 is the last editable row, so Tab there closes the editor instead of moving.
    Key(Qt::Key_Tab);
    EXPECT_EQ(m_list.Editor(), nullptr);

    // Page keys move by the rows of a page on their release.
    ASSERT_NE(m_list.EditCell(1, 1, true), nullptr);
    // With all rows visible the page jump from row 1 lands on row 8, the last editable row.
    Key(Qt::Key_PageDown);
    EXPECT_EQ(EditedRow(), 8);
}

TEST_F(PropertyListTest, TypedTextIsStoredAndReportedUnlessEscaped)
{
    ASSERT_NE(m_list.EditCell(1, 1, true), nullptr);
    QTest::keyClicks(m_list.Editor(), QStringLiteral("Back door"));
    // Escape drops the typed text: the cell keeps its old value and no change is sent.
    Key(Qt::Key_Escape);
    EXPECT_EQ(m_list.Editor(), nullptr);
    EXPECT_EQ(m_list.GetItemText(1, 1), QStringLiteral("Front door"));
    EXPECT_TRUE(Changes().empty());

    ASSERT_NE(m_list.EditCell(1, 1, true), nullptr);
    QTest::keyClicks(m_list.Editor(), QStringLiteral("Back door"));
    Key(Qt::Key_Return);
    EXPECT_EQ(m_list.GetItemText(1, 1), QStringLiteral("Back door"));
    ASSERT_EQ(Changes().size(), 1u);
    // One change for row 1.
    EXPECT_EQ(Changes()[0], std::make_pair(WPARAM{1}, LPARAM{1}));
    EXPECT_EQ(EditedRow(), 3) << "Enter moved on to the next row";

    // Clicking elsewhere ends the box and stores its text.
    QTest::keyClicks(m_list.Editor(), QStringLiteral("99"));
    // Moving the focus to the list ends the box the way a click elsewhere does, and its text is
    // stored.
    m_list.setFocus();
    EXPECT_TRUE(WaitUntil([&] { return m_list.Editor() == nullptr; }));
    EXPECT_EQ(m_list.GetItemText(3, 1), QStringLiteral("99"));
}

TEST_F(PropertyListTest, LimitsOfTheEditBox)
{
    // The length limit of the high 16 bits.
    auto* password = static_cast<QLineEdit*>(m_list.EditCell(3, 1, true));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    password->clear();
    QTest::keyClicks(password, QStringLiteral("123456"));
    EXPECT_EQ(password->text(), QStringLiteral("1234"));

    // Digits only: letters, Tab and Escape typed into it are dropped.
    auto* port = static_cast<QLineEdit*>(m_list.EditCell(4, 1, true));
    ASSERT_NE(port, nullptr);
    port->clear();
    QTest::keyClicks(port, QStringLiteral("8a0"));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Escape);
    // The same box still being the editor shows neither key closed it nor moved it to another row.
    ASSERT_EQ(m_list.Editor(), port) << "Tab and Escape do not leave a digits-only box";
    EXPECT_EQ(port->text(), QStringLiteral("80"));
    Key(Qt::Key_Return);
    EXPECT_EQ(m_list.GetItemText(4, 1), QStringLiteral("80"));
}

TEST_F(PropertyListTest, DropDownAsksForItsChoicesFirstAndStoresTheChosenOne)
{
    // Stale choices are set first so the test shows they are replaced by the owner's answer before
    // the list drops.
    m_list.Options() = {QStringLiteral("stale")};
    auto* combo = dynamic_cast<CPropertyCombo*>(m_list.EditCell(5, 1, true));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(m_optionRequests, 1) << "asked before the drop-down opened";
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Yes"));
    // The current item is the one matching the cell's text, No, the second of the two choices.
    EXPECT_EQ(combo->currentText(), QStringLiteral("No")) << "the cell's text is chosen";
    EXPECT_TRUE(combo->view()->isVisible()) << "the list is dropped down";

    combo->setCurrentIndex(0);
    combo->hidePopup();  // closing the list ends the choice
    EXPECT_TRUE(WaitUntil([&] { return m_list.Editor() == nullptr; }));
    EXPECT_EQ(m_list.GetItemText(5, 1), QStringLiteral("Yes"));
    ASSERT_EQ(Changes().size(), 1u);
    // The stored choice is reported as a change for row 5.
    EXPECT_EQ(Changes()[0], std::make_pair(WPARAM{5}, LPARAM{1}));

    // Escape stores nothing.
    m_owner.messages.clear();
    combo = dynamic_cast<CPropertyCombo*>(m_list.EditCell(5, 1, true));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    // Escape on the combo closes the editor, leaving the Yes stored above.
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return m_list.Editor() == nullptr; }));
    EXPECT_EQ(m_list.GetItemText(5, 1), QStringLiteral("Yes"));
    EXPECT_TRUE(Changes().empty());
}

TEST_F(PropertyListTest, AnItemClickedOrChosenWithEnterInTheDroppedListIsStored)
{
    // Qt closes the list before the chosen item becomes the current one.
    auto* combo = dynamic_cast<CPropertyCombo*>(m_list.EditCell(5, 1, true));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->currentText(), QStringLiteral("No"));
    ASSERT_TRUE(combo->view()->isVisible());
    // The wait passes the double-click interval so the click on an item is taken as a single
    // click.
    PumpFor(QApplication::doubleClickInterval() + 50);
    QAbstractItemView* view = combo->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_TRUE(WaitUntil([&] { return m_list.Editor() == nullptr; }));
    EXPECT_EQ(m_list.GetItemText(5, 1), QStringLiteral("Yes"));

    combo = dynamic_cast<CPropertyCombo*>(m_list.EditCell(5, 1, true));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->view()->isVisible());
    // Down from No, the last of two items, stays on No, and Return chooses it.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return m_list.Editor() == nullptr; }));
    EXPECT_EQ(m_list.GetItemText(5, 1), QStringLiteral("No"));
}

// With the drop-down's list open, a click elsewhere in the window does what
// it aims at in the same click, as it would with the list closed.
TEST_F(PropertyListTest, AClickBesideTheOpenDropDownListActsAtOnce)
{
    // The list is made shorter to leave room below it, at y 310 of the 360-pixel owner, for the
    // button.
    m_list.resize(400, 300);
    QPushButton button(QStringLiteral("Go"), &m_owner);
    button.setGeometry(0, 310, 100, 30);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    struct Way {
        const char* name;
        QPoint at;  // in the owner
        std::function<bool()> done;
    };
    // Two places to click while the drop-down is open, each with the check that the click did its
    // work.
    const Way ways[] = {
        {"another row's value cell", m_list.viewport()->mapTo(&m_owner, m_list.GetCellRect(1, 1).center()),
         [&] { return EditedRow() == 1; }},
        {"a button", button.geometry().center(), [&] { return clicks == 1; }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each round opens the drop-down again, since the previous round's click moved the editor
        // or ended the edit.
        ASSERT_NE(m_list.EditCell(5, 1, true), nullptr);
        ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; })) << "the list is dropped down";
        m_mouse.Click(way.at);
        EXPECT_TRUE(WaitUntil(way.done)) << "one click acts";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        m_list.EndEditing();
    }
}

TEST_F(PropertyListTest, BrowseButtonChoosesThroughThePromptSeam)
{
    // A folder gets its closing separator.
    ASSERT_NE(m_list.EditCell(8, 1, true), nullptr);
    // The source gives the starting folder with a trailing separator; the question the prompt
    // records shows it without one.
    CPropertyListCtrl::SetSnapshotFolderSource([] { return QStringLiteral("/data/snap/"); });
    m_prompt->AnswerFolder(QStringLiteral("/media/usb"));
    ASSERT_NE(m_list.BrowseButton(), nullptr);
    ClickBrowse();
    // The chosen folder has no separator and the cell gets one added.
    EXPECT_EQ(m_list.GetItemText(8, 1), QStringLiteral("/media/usb/"));
    ASSERT_EQ(m_prompt->Questions().size(), 1);
    EXPECT_EQ(m_prompt->Questions()[0].caption, QStringLiteral("Choose Destination Directory"));
    EXPECT_EQ(m_prompt->Questions()[0].folder, QStringLiteral("/data/snap"));
    ASSERT_FALSE(Changes().empty());
    EXPECT_EQ(Changes().back(), std::make_pair(WPARAM{8}, LPARAM{1}));
    CPropertyListCtrl::SetSnapshotFolderSource(nullptr);

    // A program keeps its full path; a cancelled choice changes nothing.
    ASSERT_NE(m_list.EditCell(7, 1, true), nullptr);
    EXPECT_EQ(GetDlgCtrlID(m_list.BrowseButton()), IDC_PROPERTY_BROWSE_FILE);
    m_prompt->AnswerOpenFile(QStringLiteral("/opt/tools/alarm.exe"));
    ClickBrowse();
    EXPECT_EQ(m_list.GetItemText(7, 1), QStringLiteral("/opt/tools/alarm.exe"));
    m_owner.messages.clear();
    ASSERT_NE(m_list.EditCell(7, 1, true), nullptr);
    // An empty answer stands for a cancelled choice: the cell keeps its text.
    m_prompt->AnswerOpenFile(QString());
    ClickBrowse();
    EXPECT_EQ(m_list.GetItemText(7, 1), QStringLiteral("/opt/tools/alarm.exe"));
    // The single change comes from the edit box ending when the button took the focus, not from
    // the browse.
    EXPECT_EQ(Changes().size(), 1u) << "only the edit box's own end, as the button took its focus";
    EXPECT_EQ(m_prompt->UnexpectedCount(), 0);
}

TEST_F(PropertyListTest, AClickOpensTheEditorOfAValueCellOnly)
{
    // Clicks go straight to the list's viewport at a cell's centre, then pump so the editor can
    // open.
    const auto click = [&](int row, int column) {
        const QRect cell = m_list.GetCellRect(row, column);
        QTest::mouseClick(m_list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        PumpFor(5);
    };
    click(1, 0);
    EXPECT_EQ(m_list.Editor(), nullptr) << "the name column opens nothing";
    // A name-column click still selects the row.
    EXPECT_EQ(m_list.GetSelectedRow(), 1);
    click(1, 1);
    ASSERT_NE(dynamic_cast<CPropertyEdit*>(m_list.Editor()), nullptr);
    EXPECT_EQ(EditedRow(), 1);
    click(6, 1);
    EXPECT_EQ(m_list.Editor(), nullptr) << "a read-only value opens nothing, and the click ended the box";
    // The only change so far is from row 1's box ending when row 6 was clicked.
    ASSERT_EQ(Changes().size(), 1u);
    click(5, 1);
    EXPECT_NE(dynamic_cast<CPropertyCombo*>(m_list.Editor()), nullptr);
    // Opening the drop-down asked the owner for its choices once.
    EXPECT_EQ(m_optionRequests, 1);
}

// The operator opens the Port cell's box, types a port, and the port is
// what was typed: the box opens with its whole text selected, whichever way
// it was opened.
TEST_F(PropertyListTest, WhatIsTypedIntoAnOpenedBoxReplacesTheValue)
{
    // The Port row gets a length limit of 5 so typed text longer than the old value fits.
    m_list.SetItemData(kPort, MakePropertyFlags(kPropertyEdit | kPropertyDigits, 5));
    // With row 5 read-only, Up from row 7 passes rows 6 and 5 and lands on the Port row.
    m_list.SetItemData(5, 0);  // read-only between the browse row and the port
    const QSize fullSize = m_list.size();
    // A list three rows high: the page keys move by three rows.
    const auto threeRowsAPage = [&] {
        // The viewport is made exactly three rows high, keeping the frame and header; Page Down
        // from row 1 and Page Up from row 7 then both reach row 4.
        m_list.resize(fullSize.width(), m_list.height() - m_list.viewport()->height() + 3 * m_list.rowHeight(0));
        ASSERT_EQ(m_list.GetCountPerPage(), 3);
    };
    const auto keyOnList = [&](Qt::Key key) {
        m_list.SelectRow(kPort);
        m_list.setFocus();
        QTest::keyClick(&m_list, key);
    };
    struct Way {
        const char* name;
        std::function<void()> open;
    };
    // Every way below must end with the Port box open, focused and its text selected.
    const Way ways[] = {
        {"click", [&] { ClickPort(); }},
        {"Enter on the list", [&] { keyOnList(Qt::Key_Return); }},
        {"Tab in the row above", [&] { m_list.EditCell(3, 1, true); Key(Qt::Key_Tab); }},
        {"Enter in the row above", [&] { m_list.EditCell(3, 1, true); Key(Qt::Key_Return); }},
        {"Down in the row above", [&] { m_list.EditCell(3, 1, true); Key(Qt::Key_Down); }},
        {"Up in a row below", [&] { m_list.EditCell(7, 1, true); Key(Qt::Key_Up); }},
        {"Page Down three rows above", [&] { threeRowsAPage(); m_list.EditCell(1, 1, true); Key(Qt::Key_PageDown); }},
        {"Page Up three rows below", [&] { threeRowsAPage(); m_list.EditCell(7, 1, true); Key(Qt::Key_PageUp); }},
        {"the page", [&] { m_list.EditCell(kPort, 1, true); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way starts from the same value, so the typed 2720 replaces 2710 only if the whole
        // text was selected.
        m_list.SetItemText(kPort, 1, QStringLiteral("2710"));
        way.open();
        ASSERT_TRUE(WaitUntil([&] { return EditedRow() == kPort && QApplication::focusWidget() == m_list.Editor(); }))
            << "the Port box is open and has the keyboard";
        auto* box = static_cast<QLineEdit*>(m_list.Editor());
        EXPECT_EQ(box->selectedText().toStdString(), "2710");
        QTest::keyClicks(box, QStringLiteral("2720"));
        EXPECT_EQ(box->text().toStdString(), "2720");
        m_list.setFocus();
        ASSERT_TRUE(WaitUntil([&] { return m_list.Editor() == nullptr; })) << "the box ends when the list takes the focus";
        EXPECT_EQ(m_list.GetItemText(kPort, 1).toStdString(), "2720");
        // The size is restored after each way, as the page ways shrink the list.
        m_list.resize(fullSize);
    }
}

// In a box already open a click places the caret and a drag selects, as in
// any edit box, however the box was opened.
TEST_F(PropertyListTest, AClickIntoAnOpenBoxPlacesTheCaret)
{
    // A length limit of 5 lets the five-digit texts below fit.
    m_list.SetItemData(kPort, MakePropertyFlags(kPropertyEdit | kPropertyDigits, 5));
    struct Way {
        const char* name;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"opened by a click", [&] { ClickPort(); }},
        {"opened by Enter in the row above", [&] { m_list.EditCell(3, 1, true); Key(Qt::Key_Return); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        m_list.SetItemText(kPort, 1, QStringLiteral("2710"));
        way.open();
        ASSERT_TRUE(WaitUntil([&] { return EditedRow() == kPort && QApplication::focusWidget() == m_list.Editor(); }));
        auto* box = static_cast<QLineEdit*>(m_list.Editor());
        ASSERT_EQ(box->selectedText().toStdString(), "2710");

        // Between the 7 and the 1.
        m_mouse.Click(PointInBox(*box, 2));
        EXPECT_FALSE(box->hasSelectedText());
        EXPECT_EQ(box->cursorPosition(), 2);
        QTest::keyClicks(box, QStringLiteral("5"));
        EXPECT_EQ(box->text().toStdString(), "27510");

        // From before the 7 to after the 5.
        m_mouse.Press(PointInBox(*box, 1));
        m_mouse.Move(PointInBox(*box, 3));
        m_mouse.Release(PointInBox(*box, 3));
        EXPECT_EQ(box->selectedText().toStdString(), "75");
        QTest::keyClicks(box, QStringLiteral("0"));
        EXPECT_EQ(box->text().toStdString(), "2010");

        m_list.setFocus();
        ASSERT_TRUE(WaitUntil([&] { return m_list.Editor() == nullptr; }));
        EXPECT_EQ(m_list.GetItemText(kPort, 1).toStdString(), "2010");
    }
}

TEST_F(PropertyListTest, CellsShowMacAddressesAndMaskedPasswords)
{
    // The MAC row's value 000000 is shown as N/A.
    EXPECT_EQ(m_list.CellDisplayText(2, 1), QStringLiteral("N/A"));
    m_list.SetItemText(2, 1, QStringLiteral("A1B2C3"));
    EXPECT_EQ(m_list.CellDisplayText(2, 1), QStringLiteral("02-7A-C1-A1-B2-C3"));
    // The Password row's length limit of 4 gives four stars; with no length in its flags, eight
    // are shown.
    EXPECT_EQ(m_list.CellDisplayText(3, 1), QStringLiteral("****"));
    m_list.SetItemData(3, kPropertyEdit | kPropertyPassword);
    EXPECT_EQ(m_list.CellDisplayText(3, 1), QStringLiteral("********"));
    EXPECT_EQ(m_list.CellDisplayText(3, 0), QStringLiteral("Password"));
    EXPECT_EQ(m_list.CellDisplayText(1, 1), QStringLiteral("Front door"));
}

TEST_F(PropertyListTest, CellColoursFollowTheRowKind)
{
    // Each cell is drawn into a black 200 by 20 image in a 16-pixel font, so any pixel not black
    // was drawn by DrawCell.
    const auto render = [&](int row, int column) {
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QFont big = m_list.font();
        big.setPixelSize(16);
        painter.setFont(big);
        m_list.DrawCell(painter, image.rect(), row, column, false);
        return image;
    };
    // True if any pixel matches the colour exactly.
    const auto has = [](const QImage& image, QColor colour) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == colour)
                    return true;
            }
        }
        return false;
    };
    const QColor back = ColorFromRef(CPropertyListCtrl::kBackColor);
    const QColor white(255, 255, 255);
    const QColor yellow = ColorFromRef(CPropertyListCtrl::kHeadingText);
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    // The heading's name is made upper case before it is drawn.
    m_list.SetItemText(0, 0, QStringLiteral("GENERAL"));

    const QImage heading = render(0, 0);
    EXPECT_TRUE(has(heading, back));
    EXPECT_TRUE(has(heading, yellow));
    EXPECT_TRUE(has(render(1, 1), white));
    EXPECT_FALSE(has(render(1, 1), grey));
    EXPECT_TRUE(has(render(6, 1), grey)) << "a read-only value is grey";
    EXPECT_FALSE(has(render(6, 1), white));
    // DrawCell leaves the last pixel row of the rectangle unpainted, so the black fill shows
    // there.
    EXPECT_EQ(render(6, 1).pixelColor(0, 19), QColor(Qt::black)) << "the bottom pixel row is left alone";
}

}  // namespace

// A heading is drawn bold: its name is measured bold, so that it shows whole,
// in a wider name column or drawn narrower where the column cannot grow.
TEST_F(PropertyListTest, HeadingNamesAreMeasuredInBoldAndShowWhole)
{
    QFont bold = m_list.font();
    bold.setWeight(QFont::Bold);
    const QFontMetrics regular(m_list.font());
    const QFontMetrics heavy(bold);
    const QString names[] = {QStringLiteral("4. System Warning"),
                             QStringLiteral("5. A heading far too long for any name column of this list")};
    for (const QString& name : names) {
        // InsertItem returns the index of the new row, appended after the others.
        const int row = m_list.InsertItem(m_list.GetItemCount(), name);
        // The column holds the name exactly in the list's own weight.
        m_list.setColumnWidth(0, std::min(regular.horizontalAdvance(name) + CPropertyListCtrl::kTextInset + CPropertyListCtrl::kTextRightGap + 1,
                                          m_list.GetColumnWidth(0)));
        m_list.SetItemData(row, kPropertyHeading);
        // Room for the text is the cell width less the inset and right gap.
        const int room = m_list.GetCellRect(row, 0).width() - CPropertyListCtrl::kTextInset - CPropertyListCtrl::kTextRightGap;
        // The bold width scaled by NameTextScale must fit the room: scale 1 where the column grew,
        // below 1 where it was capped.
        EXPECT_LE(heavy.horizontalAdvance(name) * m_list.NameTextScale(row), room) << name.toStdString();
    }
}
