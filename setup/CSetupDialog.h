// The modal setup dialog: at its left the page tree with the setup pages the
// logged-in user may open, at its right one page at a time. A page is created
// the first time it is chosen and kept until the dialog closes; choosing it
// again sends it UM_TREE_REFRESH. The pages edit the work copy of the main
// database, which the caller (the main view) makes before DoModal and puts in
// place of the main database only after IDOK.
//
// The dialog also keeps the operation-log rows the pages produce (AddChange)
// and writes them on OK (WriteChanges); Cancel drops them. Enter and Esc close
// nothing. UI thread only.
#pragma once

#include "setup/ChangeEntry.h"
#include "setup/SetupPages.h"
#include "setup/SetupUser.h"

#include "controls/CTreeCtrl.h"
#include "lang/ClientLogEntry.h"
#include "platform/CImageList.h"
#include "platform/CMessageTarget.h"

#include <QDialog>
#include <QRect>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CSetupPage;
class QPushButton;

class CSetupDialog : public QDialog, public CMessageTarget {
public:
    static constexpr UINT kTemplateId = 5107;
    static constexpr UINT kPageTreeId = 4000;
    static constexpr UINT kCancelId = 4001;
    static constexpr UINT kOkId = 4002;
    static constexpr UINT kPageIconBitmap = 3727;
    static constexpr UINT kCloseString = 3725;
    static constexpr int kClientWidth = 910;
    static constexpr int kClientHeight = 622;
    static constexpr QRect kPageArea{270, 14, 620, 560};
    // Where the Option page stands after a reset.
    static constexpr int kResetPageTop = 11;

    // No database access; the dialog builds its controls, page tree and
    // first page (DVR for a Manager, else Multi-Monitor).
    CSetupDialog(QWidget* parent, const SetupUser& user);
    ~CSetupDialog() override;

    // Runs the dialog: IDOK after OK (the change list is written), IDCANCEL
    // after Cancel or the close box. On the offscreen platform (tests) no
    // window can be answered: without a script it ends at once with IDCANCEL.
    int DoModal();

    // Tests run the dialog through a script: DoModal shows the dialog, calls
    // the script (which clicks OK or Cancel) and returns IDOK when the dialog
    // was accepted. Null removes it.
    using Script = std::function<void(CSetupDialog&)>;
    static void SetScript(Script script);

    // Keeps one operation-log row until OK; the time of the change is now
    // and the tick count is the entry's m_ChangeTime, which the page set.
    void AddChange(const ClientLogEntry& entry);
    // The same with the time of the change given (seconds since 1970).
    void AddChangeAt(const ClientLogEntry& entry, std::int64_t seconds);
    const std::vector<std::unique_ptr<ChangeEntry>>& Changes() const { return m_changes; }
    // Writes every kept row into the operation log and empties the list;
    // returns the number of rows that could not be written.
    int WriteChanges();

    // Fills the page tree with the pages the user may see.
    void BuildPageTree();
    // Shows the page whose label is the item's text (the tree's selection).
    void SelectPage(HTREEITEM item);
    // Destroys the pages; with lParam 1 a new Option page stands alone and
    // Cancel reads "Close".
    void OnResetPages(LPARAM lParam);

    CSetupPage* Page(SetupPageKind kind) const { return m_pages[kind]; }
    CTreeCtrl& PageTree() { return m_tree; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    const SetupUser& User() const { return m_user; }
    int IconOffset() const { return m_iconOffset; }

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnOk();
    CSetupPage* MakePage(SetupPageKind kind);
    void ShowOnly(CSetupPage* page);
    void DestroyPage(SetupPageKind kind);

    SetupUser m_user;
    std::array<CSetupPage*, kSetupPageCount> m_pages{};
    CImageList m_icons;
    int m_iconOffset = 0;
    std::vector<std::unique_ptr<ChangeEntry>> m_changes;
    CTreeCtrl m_tree;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
};
