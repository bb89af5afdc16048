// The login dialog: a user ID and password checked against USER_TABLE of the
// live main database. Used for the first login, after a logout, to unlock,
// and before the program closes (with the current user preset, whose ID then
// cannot be changed).
//
// Constructing it makes sure USER_TABLE has a user: an empty table gains the
// built-in administrator. A failed attempt says so on the line under the
// fields, selects the field to type again and is written to the operation
// log; from the third failure in a row on, the next attempt is held off for a
// while that doubles with each failure (up to a limit). The line counts the
// hold-off down; OK pressed meanwhile is not lost: the fields are checked as
// they stand when the hold-off ends.
//
// Tests run the dialog through SetScript: DoModal then calls the script
// instead of showing the window (the script fills the fields and presses OK).
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class CLoginDialog : public QDialog {
public:
    static constexpr int kDialogId = 5100;
    static constexpr int kMaxIdChars = 32;
    static constexpr int kMaxPasswordChars = 8;

    // What one press of OK found.
    enum class Check { Passed, UnknownId, WrongPassword, AmbiguousId, HeldOff };

    // preset: INDEX of the user to ask for, or -1.
    CLoginDialog(QWidget* parent, int preset);
    ~CLoginDialog() override;

    // IDOK when a user passed (m_userIndex then holds the INDEX), else IDCANCEL.
    int DoModal();

    // The OK button: checks the fields; ends the dialog with IDOK when they
    // match exactly one user.
    Check OnOK();
    // The field texts (as a user types them: cut to the field lengths).
    void SetFields(const QString& userId, const QString& password);
    QLineEdit* UserIdEdit() const { return m_userIdEdit; }
    QLineEdit* PasswordEdit() const { return m_passwordEdit; }
    // The line under the fields: why the last attempt failed, or the wait.
    QLabel* StatusLabel() const { return m_statusLabel; }
    // True while an OK pressed during a hold-off waits for its end.
    bool IsCheckPending() const { return m_checkPending; }

    int m_userIndex;
    bool m_isManager = false;
    QString m_userId;
    QString m_password;

    // Runs in place of the window for every DoModal while set (null: none).
    using Script = std::function<int(CLoginDialog&)>;
    static void SetScript(Script script);
    // The hold-off after the third failure in a row (doubling, at most 64
    // times this); failures are counted for the whole program.
    static void SetHoldOffBase(int ms);
    static void ResetFailures();
    // How long the next attempt is still held off (0: it may run now).
    static int HoldOffLeftMs();

protected:
    void reject() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    Check CheckCredentials();
    void RecordFailure(Check why);
    // Shows the hold-off left and, once it has ended, runs a pending check.
    void OnHoldOffTick();
    void StartHoldOffCountdown();

    QLabel* m_userIdLabel = nullptr;
    QLineEdit* m_userIdEdit = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    QTimer* m_holdOffTimer = nullptr;
    bool m_checkPending = false;
};
