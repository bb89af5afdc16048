// Every label, button, check box and group title of the dialogs shows its
// whole text in the font it paints with: nothing is clipped at the edge of
// its control.
#include "MainWindowTestSupport.h"

#include "services/AppGlobals.h"
#include "controls/FitWindowToText.h"
#include "live/CDvrMessageDialog.h"
#include "live/CImagePrintDialog.h"
#include "panels/CEMapEditorDialog.h"
#include "panels/CEventInfoPanel.h"
#include "panels/CNameInputDialog.h"
#include "playback/CEventSearchPage.h"
#include "playback/CFileInfoPage.h"
#include "playback/CLocalFilePage.h"
#include "playback/COpenFileDialog.h"
#include "playback/CRemoteFilePage.h"
#include "playback/CTimeSearchPage.h"
#include "playback/CSegmentSaveDialog.h"
#include "playback/CSignatureDialog.h"
#include "remotesetup/CConfigLoadSaveDialog.h"
#include "remotesetup/CLogSaveDialog.h"
#include "setup/CConnectProgressDialog.h"
#include "setup/CDwellTimeDialog.h"
#include "setup/CLoginDialog.h"
#include "setup/CLogoutDialog.h"
#include "setup/CSetupDialog.h"
#include "update/CAboutDialog.h"
#include "update/CUpdateDialog.h"
#include "update/LiveUpdate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLayout>

#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// One line per visible control of root whose text does not fit it.
QStringList CutTexts(QWidget* root)
{
    // Each visible control yields at most one line: a wrapped label is judged by its height, and
    // any other control by TextShortfall, whose result is printed as the missing pixels.
    QStringList cut;
    // findChildren searches the whole tree, so controls inside group boxes and nested pages are
    // checked too.
    for (QWidget* control : root->findChildren<QWidget*>()) {
        // A control hidden relative to root, such as one on a tab that is not current, is skipped;
        // that tab's controls are measured when it becomes current.
        if (!control->isVisibleTo(root))
            continue;
        // A wrapped label needs the height of all its lines.
        if (auto* label = qobject_cast<QLabel*>(control); label && label->wordWrap() && !label->text().isEmpty()) {
            // contentsRect leaves out the frame and margins. For example, if the text wraps to
            // three 16 px lines at this width, it needs 48 px, and a 32 px content height is
            // reported.
            const QRect room = label->contentsRect();
            if (label->heightForWidth(room.width()) > room.height())
                cut << QStringLiteral("QLabel \"%1\" wraps to more lines than its height holds").arg(label->text());
            // A wrapped label is judged only by its height and never reaches TextShortfall.
            continue;
        }
        if (const int shortfall = TextShortfall(control)) {
            // Plain controls give their text as "text", group boxes as "title" and combos as
            // "currentText". A widget without a property gives an empty string, so the next one is
            // tried.
            QString text = control->property("text").toString();
            if (text.isEmpty())
                text = control->property("title").toString();
            if (text.isEmpty())
                text = control->property("currentText").toString();
            cut << QStringLiteral("%1 \"%2\" lacks %3 px").arg(QString::fromLatin1(control->metaObject()->className()), text).arg(shortfall);
        }
    }
    return cut;
}

// One line per pair of visible sibling texts (labels without a frame,
// buttons, combos) that cover each other, or a text and a rule drawn
// through it: a text widened to fit must not run into its neighbour.
QStringList OverlappingTexts(QWidget* root)
{
    // A label drawn as a horizontal line, used as a rule between sections.
    const auto isRule = [](QWidget* w) {
        auto* label = qobject_cast<QLabel*>(w);
        return label && label->frameShape() == QFrame::HLine;
    };
    // Rules count as texts so that a text with a rule drawn through it is caught. Framed labels
    // and empty labels are left out.
    const auto isText = [root, &isRule](QWidget* w) {
        if (!w->isVisibleTo(root))
            return false;
        if (isRule(w))
            return true;
        if (auto* label = qobject_cast<QLabel*>(w))
            return !label->text().isEmpty() && label->frameShape() == QFrame::NoFrame;
        return qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr;
    };
    QStringList overlaps;
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    // Each unordered pair is visited once, because j always starts after i.
    for (int i = 0; i < all.size(); ++i) {
        for (int j = i + 1; j < all.size(); ++j) {
            QWidget* a = all[i];
            QWidget* b = all[j];
            // Only siblings are compared, because geometry() is relative to the parent. Two rules
            // that cross are not reported.
            if (a->parentWidget() != b->parentWidget() || !isText(a) || !isText(b) || (isRule(a) && isRule(b)))
                continue;
            // QRect::intersects needs a shared pixel: a control ending at x 9 and one starting at
            // x 10 do not intersect.
            if (a->geometry().intersects(b->geometry()))
                overlaps << QStringLiteral("%1 %2 and %3 %4")
                                .arg(QString::fromLatin1(a->metaObject()->className()), a->property("text").toString(),
                                     QString::fromLatin1(b->metaObject()->className()), b->property("text").toString());
        }
    }
    return overlaps;
}

class DialogTextFitTest : public MainWindowRoadTest {
protected:
    // The dialog font the program sets at start.
    void SetUp() override
    {
        MainWindowRoadTest::SetUp();
        // The previous spec is saved so that TearDown can restore it for later tests.
        m_savedFont = DialogFontSpec;
        DialogFontSpec = {QStringLiteral("Microsoft Sans Serif"), -13, 1};
    }
    void TearDown() override
    {
        DialogFontSpec = m_savedFont;
        MainWindowRoadTest::TearDown();
    }
    void ExpectWhole(QWidget& dialog, const char* name)
    {
        // As when shown: polished, and the layouts of laid-out dialogs done.
        dialog.ensurePolished();
        for (QWidget* child : dialog.findChildren<QWidget*>())
            child->ensurePolished();
        // A dialog is grown to at least its layout's minimum so that a start size below that
        // minimum is not reported as clipped text.
        if (dialog.layout())
            dialog.resize(dialog.size().expandedTo(dialog.layout()->totalMinimumSize()));
        // Activating each layout sets the children's geometries before they are measured.
        for (QLayout* layout : dialog.findChildren<QLayout*>())
            layout->activate();
        const QStringList cut = CutTexts(&dialog);
        // Both checks use EXPECT rather than ASSERT, so every dialog and tab is checked in one
        // run. Each problem is printed on its own indented line under the dialog's name.
        EXPECT_TRUE(cut.isEmpty()) << name << ":\n  " << qPrintable(cut.join(QStringLiteral("\n  ")));
        const QStringList overlaps = OverlappingTexts(&dialog);
        EXPECT_TRUE(overlaps.isEmpty()) << name << ":\n  " << qPrintable(overlaps.join(QStringLiteral("\n  ")));
    }

    DialogFontSpecData m_savedFont;
};

TEST_F(DialogTextFitTest, TextsOfEveryDialogShowWhole)
{
    OpenMainWindow();
    // The Log save dialog is given a path inside this temporary directory, which is removed when
    // the test ends.
    QTemporaryDir dir;
    LiveUpdateBuild = true;
    // This is the owner of the four Open File pages. It is declared before the table, so it
    // outlives every page the loop builds.
    COpenFileDialog owner(COpenFileDialog::kTimeSearchTab, nullptr);
    // A page of the Open File dialog as large as the dialog shows it.
    const QSize kPageSize(626, 420);
    // An invalid QSize means the dialog keeps its own size. Each factory builds a fresh widget
    // when it is called.
    const struct {
        const char* name;
        QSize size;
        std::function<std::unique_ptr<QWidget>()> make;
    } dialogs[] = {
        {"About", QSize(), [] { return std::make_unique<CAboutDialog>(nullptr, true); }},
        {"Login", QSize(), [] { return std::make_unique<CLoginDialog>(nullptr, -1); }},
        {"Logout", QSize(), [] { return std::make_unique<CLogoutDialog>(nullptr, 0); }},
        {"Dwell time", QSize(), [] { return std::make_unique<CDwellTimeDialog>(nullptr, 5); }},
        {"Name input", QSize(), [] { return std::make_unique<CNameInputDialog>(nullptr); }},
        {"Connect progress", QSize(), [] { return std::make_unique<CConnectProgressDialog>(nullptr); }},
        {"Update", QSize(), [] { return std::make_unique<CUpdateDialog>(nullptr); }},
        {"Text message", QSize(), [] { return std::make_unique<CDvrMessageDialog>(nullptr); }},
        {"E-Map editor", QSize(), [] { return std::make_unique<CEMapEditorDialog>(nullptr); }},
        {"Time search page", kPageSize, [&owner] { return std::make_unique<CTimeSearchPage>(&owner, nullptr); }},
        {"Event search page", kPageSize, [&owner] { return std::make_unique<CEventSearchPage>(&owner, nullptr); }},
        {"Remote file page", kPageSize, [&owner] { return std::make_unique<CRemoteFilePage>(&owner, nullptr); }},
        {"Local file page", kPageSize, [&owner] { return std::make_unique<CLocalFilePage>(&owner, nullptr); }},
        {"File information page", QSize(), [this] { return std::make_unique<CFileInfoPage>(view); }},
        {"Log save", QSize(), [&dir] { return std::make_unique<CLogSaveDialog>(nullptr, dir.filePath(QStringLiteral("log.txt"))); }},
        {"Image print", QSize(), [this] { return std::make_unique<CImagePrintDialog>(view); }},
        {"Segment save", QSize(), [this] { return std::make_unique<CSegmentSaveDialog>(view); }},
        {"Signature", QSize(), [this] { return std::make_unique<CSignatureDialog>(view); }},
        {"Config load/save", QSize(), [this] { return std::make_unique<CConfigLoadSaveDialog>(view); }},
        {"Event information", QSize(), [this] {
             // The panel is initialized before it is returned, so it is measured in that state.
             auto panel = std::make_unique<CEventInfoPanel>(view);
             panel->Initialize();
             return panel;
         }},
    };
    // Each widget is destroyed by its unique_ptr at the end of its iteration, before the next one
    // is built.
    for (const auto& entry : dialogs) {
        std::unique_ptr<QWidget> dialog = entry.make();
        if (entry.size.isValid())
            dialog->resize(entry.size);
        // Shown, as the program shows it: pages place their controls as they
        // are sized.
        dialog->show();
        // Pending events run after show so that pages can place their controls at their new size.
        PumpFor(20);
        ExpectWhole(*dialog, entry.name);
        // Every tab of a dialog with tabs.
        for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                // Making a tab current shows its page, so CutTexts and OverlappingTexts now
                // include its controls.
                tabs->setCurrentIndex(i);
                // The name reads, for example, "Login, tab 1". qPrintable's temporary lives until
                // the end of the full expression, which covers the call.
                ExpectWhole(*dialog, qPrintable(QStringLiteral("%1, tab %2").arg(QString::fromLatin1(entry.name)).arg(i)));
            }
        }
    }
}

TEST_F(DialogTextFitTest, TextsOfTheOpenFileDialogShowWhole)
{
    COpenFileDialog dialog(0, nullptr);
    CAppDvrSession* none = nullptr;
    // The dialog is given a session slot that holds null.
    dialog.m_sessionPointer = &none;
    bool ran = false;
    // The script receives the dialog while it is shown modally. ran proves it was called; without
    // it, the test would pass without measuring anything.
    COpenFileDialog::SetScript([&](COpenFileDialog& shown) {
        ran = true;
        ExpectWhole(shown, "Open file");
    });
    dialog.DoModal();
    // The script is cleared after DoModal returns so that later DoModal calls do not run it.
    COpenFileDialog::SetScript({});
    EXPECT_TRUE(ran);
}

TEST_F(DialogTextFitTest, TextsOfEverySetupPageShowWhole)
{
    // The setup dialog is built for a logged-in user "admin" at level 1.
    SetupUser manager;
    manager.level = 1;
    manager.id = QStringLiteral("admin");
    manager.loggedIn = true;
    CSetupDialog dialog(nullptr, manager);
    CTreeCtrl& tree = dialog.PageTree();
    std::vector<HTREEITEM> items;
    // Top-level items and their direct children are collected; deeper items are not visited.
    for (HTREEITEM top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top)) {
        items.push_back(top);
        for (HTREEITEM child = tree.GetChildItem(top); child; child = tree.GetNextSiblingItem(child))
            items.push_back(child);
    }
    // Having at least ten pages guards against a tree so short that the loop would check almost
    // nothing.
    ASSERT_GE(items.size(), 10u);
    for (HTREEITEM item : items) {
        // Selecting an item switches the page, and pumping lets the switch take effect before
        // measuring. Each result is named by the item's text.
        tree.SelectItem(item);
        PumpFor(5);
        ExpectWhole(dialog, qPrintable(tree.GetItemText(item)));
    }
}

}  // namespace
