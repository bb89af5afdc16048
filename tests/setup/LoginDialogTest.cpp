/*
 * Tests the login and logout dialogs against the user table that the LoginDbTest fixture provides,
 * along with the password hashing and upgrade helpers. The failure count and hold-off are static
 * in CLoginDialog and shared by every dialog, so tests that count failures reset them first. OnOK
 * gives a Check result, moves focus and selection to the field at fault, and sets the dialog
 * result to IDOK only on a pass. Failed checks add pipe-separated rows to the log, and the shown
 * cases confirm that these rows never hold the typed password.
 */
#include "../live/LoginTestSupport.h"
#include "TestUtil.h"

#include "controls/ControlDefs.h"
#include "lang/ClientLog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>

namespace {

// Adds nothing to LoginDbTest; the name only groups these tests.
class LoginDialogTest : public LoginDbTest {};

}  // namespace

TEST_F(LoginDialogTest, ChecksIdsByTheDatabaseAndPasswordsExactly)
{
    // Arguments are row index, ID and password; "twin" and "Twin" differ only in case, so an ID
    // typed as "TWIN" matches both rows.
    AddUser(1, "Operator", "Secret1");
    AddUser(2, "twin", "pw");
    AddUser(3, "Twin", "pw");
    struct Case {
        const char* what;
        QString id;
        QString password;
        CLoginDialog::Check expected;
        int user;
    };
    // A user of -1 means the case checks no row index.
    const Case cases[] = {
        {"the administrator", "admin", kAdminPassword, CLoginDialog::Check::Passed, 0},
        {"an ID in capitals finds its row", "OPERATOR", "Secret1", CLoginDialog::Check::Passed, 1},
        {"a password differing in case", "operator", "secret1", CLoginDialog::Check::WrongPassword, -1},
        {"a password cut short", "operator", "Secret", CLoginDialog::Check::WrongPassword, -1},
        {"no such ID", "nobody", "Secret1", CLoginDialog::Check::UnknownId, -1},
        {"an ID holding SQL", "x' OR '1'='1", "Secret1", CLoginDialog::Check::UnknownId, -1},
        {"an ID holding a comment", "admin'--", kAdminPassword, CLoginDialog::Check::UnknownId, -1},
        {"an ID two rows share", "TWIN", "pw", CLoginDialog::Check::AmbiguousId, -1},
        {"an empty ID", "", "", CLoginDialog::Check::UnknownId, -1},
    };
    for (const Case& c : cases) {
        // Without this reset the third failing case would be held off and return HeldOff instead
        // of its own result.
        CLoginDialog::ResetFailures();
        // A preset index of -1 asks for both ID and password.
        CLoginDialog dialog(nullptr, -1);
        dialog.SetFields(c.id, c.password);
        EXPECT_EQ(dialog.OnOK(), c.expected) << c.what;
        EXPECT_EQ(dialog.result() == IDOK, c.expected == CLoginDialog::Check::Passed) << c.what;
        if (c.user >= 0) {
            EXPECT_EQ(dialog.m_userIndex, c.user) << c.what;
        }
        // On an unknown ID the whole ID text is selected, so the next typing replaces it.
        if (c.expected == CLoginDialog::Check::UnknownId) {
            EXPECT_EQ(dialog.UserIdEdit()->selectedText(), dialog.UserIdEdit()->text()) << c.what;
        }
        if (c.expected == CLoginDialog::Check::WrongPassword) {
            EXPECT_EQ(dialog.PasswordEdit()->selectedText(), dialog.PasswordEdit()->text()) << c.what;
        }
    }
    // The fields are as long as the columns allow, no longer.
    CLoginDialog dialog(nullptr, -1);
    // 40 and 12 characters are cut to 32 and 8, the widths of the ID and password fields.
    dialog.SetFields(QString(40, 'a'), QString(12, 'b'));
    EXPECT_EQ(dialog.UserIdEdit()->text().size(), 32);
    EXPECT_EQ(dialog.PasswordEdit()->text().size(), 8);
}

TEST_F(LoginDialogTest, AnEmptyUserTableGainsTheAdministratorAtConstruction)
{
    {
        // The inner scope closes the table before the dialog opens its own.
        CUserTable users;
        ASSERT_EQ(users.Open(), S_OK);
        ASSERT_EQ(users.DeleteSelected(), S_OK);
    }
    // -1 means no row has index 0.
    ASSERT_EQ(UserLevel(0), -1);
    CLoginDialog dialog(nullptr, -1);
    // The constructor inserted the administrator at index 0 with level 1, which is Manager only.
    EXPECT_EQ(UserLevel(0), 1) << "the administrator, Manager only";
    dialog.SetFields("admin", kAdminPassword);
    EXPECT_EQ(dialog.OnOK(), CLoginDialog::Check::Passed);
    EXPECT_TRUE(dialog.m_isManager);
}

TEST_F(LoginDialogTest, APresetUserIsAskedOnlyForThePassword)
{
    AddUser(4, "night", "owl");
    // A preset index that has a row fills the ID, disables the field and titles the dialog "Exit".
    CLoginDialog dialog(nullptr, 4);
    EXPECT_EQ(dialog.UserIdEdit()->text(), "night");
    EXPECT_FALSE(dialog.UserIdEdit()->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), "Exit");
    // "owl" is night's password, and the check still finds row 4, so the typed "admin" did not
    // replace the preset ID.
    dialog.SetFields("admin", "owl");  // the ID cannot change
    EXPECT_EQ(dialog.OnOK(), CLoginDialog::Check::Passed);
    EXPECT_EQ(dialog.m_userIndex, 4);

    // Index 77 has no row, so the dialog falls back to an ordinary login.
    CLoginDialog unknown(nullptr, 77);
    EXPECT_TRUE(unknown.UserIdEdit()->isEnabled()) << "a preset no row has gives a plain login";
    EXPECT_EQ(unknown.windowTitle(), "Login");
}

TEST_F(LoginDialogTest, FailedLoginsAreLoggedAndRepeatedOnesHeldOff)
{
    // Sets the first hold-off length to 150 ms.
    CLoginDialog::SetHoldOffBase(150);
    CLoginDialog dialog(nullptr, -1);
    auto attempt = [&](const char* id, const char* password) {
        dialog.SetFields(id, password);
        return dialog.OnOK();
    };
    EXPECT_EQ(attempt("admin", "bad1pw"), CLoginDialog::Check::WrongPassword);
    EXPECT_EQ(attempt("ghost", "x"), CLoginDialog::Check::UnknownId);
    // The first two failures start no hold-off; the third does.
    EXPECT_EQ(CLoginDialog::HoldOffLeftMs(), 0) << "two failures are free";
    EXPECT_EQ(attempt("admin", "bad1pw"), CLoginDialog::Check::WrongPassword);
    EXPECT_GT(CLoginDialog::HoldOffLeftMs(), 0);
    // A held-off attempt returns before any check, so the dialog result stays 0.
    EXPECT_EQ(attempt("admin", kAdminPassword), CLoginDialog::Check::HeldOff) << "not even the right password while held off";
    EXPECT_EQ(dialog.result(), 0);

    // Keeps only the failure rows; their fields are separated by '|'.
    const QStringList failures = [] {
        QStringList rows;
        for (const QString& row : LogRows())
            if (row.startsWith("Login failed|"))
                rows << row;
        return rows;
    }();
    ASSERT_EQ(failures.size(), 3) << "a held-off attempt is not checked, so not logged";
    EXPECT_EQ(failures[0].section('|', 1, 1), "WLV_I____");
    // In the second row, the text from the fourth field on begins with the typed ID.
    EXPECT_TRUE(failures[1].section('|', 3).startsWith("ghost")) << failures[1].toStdString();
    for (const QString& row : failures) {
        EXPECT_FALSE(row.contains("bad1pw")) << "no typed password in the log: " << row.toStdString();
    }

    // The next hold-off is longer; after it the right password passes and
    // the count starts again.
    QThread::msleep(160);
    EXPECT_EQ(attempt("admin", "again"), CLoginDialog::Check::WrongPassword);
    EXPECT_GT(CLoginDialog::HoldOffLeftMs(), 160);
    QThread::msleep(310);
    EXPECT_EQ(attempt("admin", kAdminPassword), CLoginDialog::Check::Passed);
    // A pass clears the count, and with it the remaining hold-off.
    EXPECT_EQ(CLoginDialog::HoldOffLeftMs(), 0);
}

TEST_F(LoginDialogTest, FailuresAreShownAndOkDuringTheHoldOffIsCheckedWhenItEnds)
{
    // Clears failures left by earlier tests, since the count is static.
    CLoginDialog::ResetFailures();
    CLoginDialog::SetHoldOffBase(300);
    CLoginDialog dialog(nullptr, -1);
    dialog.show();
    QLabel* status = dialog.StatusLabel();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->text().isEmpty());
    // True when the label is shown, its text fits its content width and the label lies inside the
    // dialog.
    auto fits = [&] {
        return status->isVisible() && status->fontMetrics().horizontalAdvance(status->text()) <= status->contentsRect().width() &&
               dialog.rect().contains(status->geometry());
    };

    // Each failure says why, in full, on the dialog itself.
    const struct {
        const char* id;
        const char* password;
        const char* shown;
    } failures[] = {
        {"admin", "bad1pw", "Wrong user ID or password."},
        {"ghost", "x", "Wrong user ID or password."},
    };
    for (const auto& f : failures) {
        dialog.SetFields(f.id, f.password);
        dialog.OnOK();
        EXPECT_EQ(status->text(), QLatin1String(f.shown)) << f.id;
        EXPECT_TRUE(fits()) << f.id;
    }
    // The third failure holds the next attempt off, and the line says for how long.
    dialog.SetFields("admin", "bad2pw");
    EXPECT_EQ(dialog.OnOK(), CLoginDialog::Check::WrongPassword);
    // With a 300 ms base, the wait is shown as 1 s.
    EXPECT_EQ(status->text(), QStringLiteral("Too many failed logins: wait 1 s."));
    EXPECT_TRUE(fits());

    // The right password typed and confirmed meanwhile waits for the end of
    // the hold-off and then passes, without another press.
    dialog.SetFields("admin", kAdminPassword);
    // OnOK returns HeldOff but keeps the check pending and runs it when the hold-off ends.
    EXPECT_EQ(dialog.OnOK(), CLoginDialog::Check::HeldOff);
    EXPECT_TRUE(dialog.IsCheckPending());
    EXPECT_EQ(status->text(), QStringLiteral("Your login is checked in 1 s."));
    EXPECT_TRUE(fits());
    EXPECT_NE(dialog.result(), IDOK);
    // Waits up to 3000 ms for the pending check to close the dialog with IDOK.
    EXPECT_TRUE(WaitUntil([&] { return dialog.result() == IDOK; }, 3000));
    EXPECT_EQ(dialog.m_userIndex, 0);
    EXPECT_FALSE(dialog.IsCheckPending());
    EXPECT_EQ(CLoginDialog::HoldOffLeftMs(), 0);
}

TEST(UserPasswords, HashesAreSaltedSlowAndCheckedExactly)
{
    // The same password is hashed twice to show that each hash gets its own salt.
    const QString a = HashUserPassword("73158264");
    const QString b = HashUserPassword("73158264");
    EXPECT_NE(a, b) << "a fresh salt each time";
    // A stored hash begins with the scheme name and the iteration count, separated by '$'.
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(kUserPasswordIterations)));
    EXPECT_LE(a.size(), kUserPasswordColumnWidth);
    EXPECT_FALSE(a.contains("73158264"));
    EXPECT_TRUE(VerifyUserPassword(a, "73158264"));
    EXPECT_TRUE(VerifyUserPassword(b, "73158264"));
    for (const char* wrong : {"7315826", "731582640", "", "73158265"}) {
        EXPECT_FALSE(VerifyUserPassword(a, wrong)) << wrong;
    }
    // What the column may hold otherwise never matches.
    QString tampered = a;
    // Changes one character near the end of the hash, so the stored value no longer matches.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    // Rejected values: a plain password, an empty value, a hash with one iteration, the changed
    // hash, and the real hash with its iteration count rewritten to 1.
    for (const QString& stored : {QString("73158264"), QString(), QString("pbkdf2-sha256$1$AAAA$AAAA"), tampered,
                                  QString(a).replace(QString::number(kUserPasswordIterations), "1")})
        EXPECT_FALSE(VerifyUserPassword(stored, "73158264")) << stored.toStdString();
}

TEST_F(LoginDialogTest, AnOlderFileGetsAWiderColumnAndHashedPasswords)
{
    // The user table as an older version made it: 8 characters, as typed.
    {
        CDbSession session;
        ASSERT_EQ(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session), S_OK);
        // Recreates the table with USER_PWD 8 wide and plain passwords, so the upgrade has two
        // rows to convert.
        ASSERT_EQ(DropDbTable(session, "USER_TABLE"), S_OK);
        DbLayout layout = UserRecord::Layout();
        for (DbColumnDesc& c : layout)
            if (QLatin1String(c.name) == QLatin1String("USER_PWD"))
                c.size = 8;
        ASSERT_TRUE(CreateLayoutTable(session, "USER_TABLE", layout));
        ASSERT_EQ(session.Execute("INSERT INTO USER_TABLE ([INDEX], USER_NAME, USER_ID, USER_PWD, USER_LEVEL) VALUES (0, 'A', 'admin', "
                                  "'73158264', 1)"),
                  S_OK);
        ASSERT_EQ(session.Execute("INSERT INTO USER_TABLE ([INDEX], USER_NAME, USER_ID, USER_PWD, USER_LEVEL) VALUES (5, 'B', 'bob', 'Bob', 0)"),
                  S_OK);
    }
    // Both rows are converted; a second run finds no plain password and returns 0.
    EXPECT_EQ(UpgradeUserPasswords(), 2);
    EXPECT_EQ(UpgradeUserPasswords(), 0) << "nothing left to do";
    CLoginDialog dialog(nullptr, -1);
    dialog.SetFields("bob", "Bob");
    EXPECT_EQ(dialog.OnOK(), CLoginDialog::Check::Passed);
    EXPECT_EQ(dialog.m_userIndex, 5);
    CUserTable users;
    ASSERT_EQ(users.Open(), S_OK);
    // The first row read, named "A" with level 1, now holds a hash and keeps its other columns.
    EXPECT_TRUE(IsUserPasswordHash(FieldText(users.m_UserPwd)));
    EXPECT_EQ(users.m_UserLevel, 1);
    EXPECT_EQ(FieldText(users.m_UserName), "A");
}

TEST_F(LoginDialogTest, LogoutDialogNamesTheUserAndAnswersByItsButtons)
{
    struct Case {
        UINT message;
        LPARAM event;
        int expected;
    };
    // The logout button answers IDYES and the lock button answers IDNO.
    const Case cases[] = {{CLogoutDialog::kLogoutButton, kSkinButtonClicked, IDYES},
                          {CLogoutDialog::kLockButton, kSkinButtonClicked, IDNO}};
    for (const Case& c : cases) {
        // Index 0 is the administrator, whose ID follows "Logout - " in the title.
        CLogoutDialog dialog(nullptr, 0);
        EXPECT_EQ(dialog.windowTitle(), "Logout - admin");
        EXPECT_EQ(dialog.m_logoutButton.geometry(), QRect(90, 22, 48, 48));
        EXPECT_EQ(dialog.m_lockButton.geometry(), QRect(229, 20, 48, 48));
        EXPECT_EQ(dialog.m_lockCaption.GetText(), "Lock");
        EXPECT_EQ(dialog.m_logoutCaption.GetText(), "Logout");
        // The press alone ends nothing; the click does.
        PostMessage(dialog.GetSafeHwnd(), c.message, c.message, kSkinButtonPressed);
        PostMessage(dialog.GetSafeHwnd(), c.message, c.message, c.event);
        EXPECT_EQ(dialog.exec(), c.expected);
    }
    // Index 42 has no row, so the title ends after the dash.
    CLogoutDialog missing(nullptr, 42);
    EXPECT_EQ(missing.windowTitle(), "Logout - ");
    // The zero-delay timer fires only once exec's event loop runs, and the click ends it with
    // IDCANCEL.
    QTimer::singleShot(0, missing.m_cancelButton, &QPushButton::click);
    EXPECT_EQ(missing.exec(), IDCANCEL);
}
