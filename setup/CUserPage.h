// The "User" page of the setup dialog (Managers only): the client's user
// accounts in a setup tree, the chosen user's properties in a property list,
// and a right-click menu that adds, edits and deletes users.
//
// Every change goes at once into USER_TABLE of the work copy and into the
// setup dialog's change list. A new user gets the smallest free INDEX and an
// empty USERDVR_<INDEX> table; a deleted user takes its USERDVR, USERFAV and
// USERROT tables with it. Passwords are kept as salted hashes
// (UserPassword.h), never as typed. The built-in administrator (INDEX 0) and
// the user logged in now cannot be deleted. UI thread only.
#pragma once

#include "setup/CSetupPage.h"

#include "controls/CPropertyListCtrl.h"
#include "controls/TreeCtrlDefs.h"

#include <QString>

class CSetupDialog;
class CSetupTreePane;
class QLabel;
class QMenu;
class QPushButton;

class CUserPage : public CSetupPage {
public:
    static constexpr UINT kTemplateId = 4105;
    static constexpr UINT kSaveId = 4000;
    static constexpr UINT kCancelId = 4001;
    static constexpr UINT kInfoLabelId = 4002;
    static constexpr UINT kListId = 4003;
    static constexpr UINT kUserLabelId = 4004;
    static constexpr UINT kMenuId = 5465;
    static constexpr UINT kCmdAddUser = 32778;
    static constexpr UINT kCmdDeleteUser = 32779;
    static constexpr UINT kCmdEditUser = 32780;

    // The property rows.
    enum Row : int { ROW_ID = 0, ROW_NAME, ROW_PASSWORD, ROW_LEVEL, ROW_DESCRIPTION, kRowCount };

    // setupDialog is the CSetupDialog the page belongs to (its caption and
    // change list); the user logged in now is the dialog's user.
    explicit CUserPage(QWidget* setupDialog);
    ~CUserPage() override;

    CSetupTreePane* Pane() const { return m_pane; }
    CPropertyListCtrl& List() { return m_list; }
    QPushButton* SaveButton() const { return m_save; }
    QPushButton* CancelButton() const { return m_cancel; }
    HTREEITEM Item() const { return m_item; }
    // INDEX of the user logged in now, -1 when nobody is.
    int CurrentUserIndex() const { return m_currentUser; }
    bool IsEditing() const;

    // The right-click menu for a node (null where none opens); it deletes
    // itself when closed.
    QMenu* OpenMenu(HTREEITEM node);
    void OnCommand(UINT id);
    void AddUser();
    void EditUser();
    void DeleteUser();
    // False when the ID was refused (the error box was shown, editing goes on).
    bool Save();
    void Cancel();

    // ID checks against USER_TABLE of the work copy. On refusal `shown` is
    // the text the error box names.
    static bool ValidateNewId(const QString& id, QString& shown);
    static bool ValidateEditedId(const QString& id, int userIndex, QString& shown);
    // The smallest INDEX that USER_TABLE of the work copy does not use.
    static int FreeUserIndex();
    // The first "NEW USER %d" that no user of the pane is called.
    QString DefaultNewUserName() const;

    // What the password row holds for a stored password that was not retyped.
    static QString UnchangedPasswordText();

protected:
    void OnTreeRefresh() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CSetupDialog* Dialog() const;
    QString Caption() const;
    void ErrorBox(UINT stringId, const QString& name);
    bool IsUserNode(HTREEITEM node) const;
    void ShowProperties(HTREEITEM node);
    void FillForEditing();
    void SetEditing(bool on);
    void ReselectNode(HTREEITEM node);
    bool StoreNewUser();
    bool StoreEdit();
    void RecordChange(UINT descriptionId, const QString& userId);
    void OnGetOptions();

    int m_currentUser = -1;
    CSetupTreePane* m_pane = nullptr;
    HTREEITEM m_item = nullptr;
    QLabel* m_userLabel = nullptr;
    QLabel* m_infoLabel = nullptr;
    CPropertyListCtrl m_list;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
