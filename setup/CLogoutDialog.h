// The logout dialog of a logged-in user: two picture buttons, Logout (IDYES)
// and Lock (IDNO), and Cancel (IDCANCEL; Enter gives IDOK, which callers take
// as Cancel). Its caption names the user.
//
// Tests run it through SetScript: DoModal then returns what the script
// returns instead of showing the window.
#pragma once

#include "controls/CSkinButton.h"
#include "controls/CTextStatic.h"
#include "platform/CMessageTarget.h"

#include <QDialog>

#include <functional>

class QPushButton;

class CLogoutDialog : public QDialog, public CMessageTarget {
public:
    static constexpr int kDialogId = 5622;
    static constexpr UINT kLogoutButton = 5623;
    static constexpr UINT kLockButton = 5624;

    // user: INDEX of the logged-in user, whose USER_ID the caption shows.
    CLogoutDialog(QWidget* parent, int user);
    ~CLogoutDialog() override;

    int DoModal();

    void OnLogout();
    void OnLock();

    CSkinButton m_logoutButton;
    CSkinButton m_lockButton;
    CTextStatic m_lockCaption;
    CTextStatic m_logoutCaption;
    QPushButton* m_cancelButton = nullptr;

    using Script = std::function<int(CLogoutDialog&)>;
    static void SetScript(Script script);

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void reject() override;
    void accept() override;

private:
    void OnInitDialog(int user);
};
