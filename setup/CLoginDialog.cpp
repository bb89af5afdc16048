/*
 * Asks for a user ID and password and checks them against the user table, keeping the matched
 * user's index and whether that user is a manager. Failures are counted in file-scope state that
 * every dialog shares. After kFreeFailures failures in a row, each further failure holds off new
 * attempts for a doubling time. A 200 ms timer counts the hold-off down in the status label and
 * retries a pending OK when it ends. DoModal runs an installed script instead of showing the
 * window, so code can drive the dialog.
 */
#include "setup/CLoginDialog.h"

#include "setup/UserPassword.h"

#include "controls/ControlWindows.h"
#include "controls/DrawTransparentBitmap.h"
#include "controls/SkinResources.h"
#include "db/DatabaseLayer.h"
#include "db/DbTables.h"
#include "lang/ClientLog.h"
#include "lang/LanguageFile.h"
#include "lang/OwnStrings.h"
#include "services/AppGlobals.h"
#include "services/MonitorTable.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT IDS_EXIT_CAPTION = 3003;
constexpr int kHoldOffTickMs = 200;
constexpr UINT kLoginPicture = 5592;
constexpr COLORREF kPictureKey = 0x00FFFF;  // pure yellow
constexpr int kManagerBit = 0x1;
// Failures in a row allowed before attempts are held off.
constexpr int kFreeFailures = 2;
constexpr int kMaxHoldOffDoublings = 6;

// These globals outlive each dialog, so a dialog opened during a hold-off starts its countdown at
// once.
CLoginDialog::Script g_script;
int g_failures = 0;
int g_holdOffBaseMs = 1000;
qint64 g_heldUntilMs = 0;

// Milliseconds since the first call, from a monotonic clock, so hold-off ends do not follow
// changes of the wall clock.
qint64 NowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

}  // namespace

void CLoginDialog::SetScript(Script script)
{
    // While a script is set, every DoModal calls it instead of showing the window.
    g_script = std::move(script);
}

void CLoginDialog::SetHoldOffBase(int ms)
{
    // Negative values become 0, which ends every later hold-off at once.
    g_holdOffBaseMs = std::max(0, ms);
}

void CLoginDialog::ResetFailures()
{
    g_failures = 0;
    g_heldUntilMs = 0;
}

int CLoginDialog::HoldOffLeftMs()
{
    // Never negative: 0 once the hold-off time has passed, or when none was set.
    return int(std::max<qint64>(0, g_heldUntilMs - NowMs()));
}

CLoginDialog::CLoginDialog(QWidget* parent, int preset) : QDialog(parent), m_userIndex(preset)
{
    // The table is never left without a user.
    {
        CUserTable users;
        LONG count = 0;
        // An administrator is inserted only when the table opens and counts no rows; a failed open
        // or count inserts nothing.
        if (SUCCEEDED(users.Open()) && SUCCEEDED(users.CountSelected(count)) && count == 0)
            InsertAdministrator(users, 0);
    }
    if (preset >= 0) {
        CUserTable users;
        // With a preset index the matching user's ID is filled in and locked by OnInitDialog; a
        // preset that matches no row leaves the ID empty and editable.
        const QString statement = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(USER_TABLE));
        LONG count = 0;
        if (SUCCEEDED(users.Open(statement, false, DbParams{preset})) && SUCCEEDED(users.CountSelected(count)) && count > 0)
            m_userId = FieldText(users.m_UserId);
    }
    OnInitDialog();
}

CLoginDialog::~CLoginDialog() = default;

void CLoginDialog::OnInitDialog()
{
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(380, 160);
    const QFont font = MakeDialogFont();

    m_userIdLabel = new QLabel(QStringLiteral("User ID"), this);
    m_userIdEdit = new QLineEdit(this);
    m_passwordLabel = new QLabel(QStringLiteral("Password"), this);
    m_passwordEdit = new QLineEdit(this);
    m_okButton = new QPushButton(QStringLiteral("&OK"), this);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_statusLabel = new QLabel(this);
    struct Place {
        QWidget* control;
        UINT id;
        QRect rect;
    };
    const Place places[] = {{m_userIdLabel, 4000, QRect(82, 24, 78, 16)},   {m_userIdEdit, 4001, QRect(170, 18, 174, 28)},
                            {m_passwordLabel, 4002, QRect(82, 66, 78, 16)}, {m_passwordEdit, 4003, QRect(170, 60, 174, 28)},
                            {m_okButton, 4004, QRect(78, 114, 100, 28)},    {m_cancelButton, 4005, QRect(202, 114, 100, 28)}};
    for (const Place& p : places) {
        SetDlgCtrlID(p.control, p.id);
        p.control->setFont(font);
        p.control->setGeometry(p.rect);
    }
    // Between the fields and the buttons, as wide as the dialog allows.
    m_statusLabel->setFont(font);
    m_statusLabel->setGeometry(8, 91, 364, 20);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setStyleSheet(QStringLiteral("color: #B00000;"));
    // The timer exists before the hold-off check below can start it.
    m_holdOffTimer = new QTimer(this);
    m_holdOffTimer->setInterval(kHoldOffTickMs);
    connect(m_holdOffTimer, &QTimer::timeout, this, [this] { OnHoldOffTick(); });
    m_userIdEdit->setMaxLength(kMaxIdChars);
    m_passwordEdit->setMaxLength(kMaxPasswordChars);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);
    m_cancelButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });

    // Translation runs before the ID and title are set, so the texts set after it stay.
    TranslateDialog(kDialogId, this);
    m_userIdEdit->setText(m_userId);
    if (!m_userId.isEmpty()) {
        // The password of a known user (before the program closes).
        m_userIdEdit->setEnabled(false);
        m_passwordEdit->setFocus();
        setWindowTitle(LoadLangString(IDS_EXIT_CAPTION));
    } else {
        m_userIdEdit->setFocus();
    }
    // A hold-off left by an earlier dialog shows at once.
    if (HoldOffLeftMs() > 0)
        StartHoldOffCountdown();

    // Centred on the monitor of the parent (or the one at the origin).
    QRect placement(parentWidget() ? parentWidget()->geometry().center() : QPoint(0, 0), size());
    CenterRectOnMonitor(placement, kMonitorCenter);
    move(placement.topLeft());
}

void CLoginDialog::SetFields(const QString& userId, const QString& password)
{
    // A locked ID is not overwritten.
    if (m_userIdEdit->isEnabled())
        m_userIdEdit->setText(userId);
    m_passwordEdit->setText(password);
}

int CLoginDialog::DoModal()
{
    if (g_script)
        return g_script(*this) == IDOK && result() == IDOK ? IDOK : IDCANCEL;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Nothing could answer a window here.
        std::fprintf(stderr, "KUV: login dialog not shown on the offscreen platform: cancelled\n");
        return IDCANCEL;
    }
    return exec() == IDOK ? IDOK : IDCANCEL;
}

void CLoginDialog::reject()
{
    // done(IDCANCEL) makes exec and result() give IDCANCEL for both Cancel and the close button.
    done(IDCANCEL);
}

CLoginDialog::Check CLoginDialog::OnOK()
{
    // During a hold-off the press is remembered but not checked; OnHoldOffTick calls OnOK again
    // when the time is up.
    if (HoldOffLeftMs() > 0) {
        m_checkPending = true;
        StartHoldOffCountdown();
        return Check::HeldOff;
    }
    m_checkPending = false;
    m_userId = m_userIdEdit->text();
    m_password = m_passwordEdit->text();
    const Check check = CheckCredentials();
    // The field to retype gets focus with all its text selected: the ID for an unknown ID, the
    // password for a wrong one.
    QLineEdit* again = nullptr;
    if (check == Check::UnknownId)
        again = m_userIdEdit;
    else if (check == Check::WrongPassword)
        again = m_passwordEdit;
    if (again) {
        again->setFocus();
        again->setSelection(0, int(again->text().size()));
    }
    if (check == Check::Passed) {
        ResetFailures();
        m_statusLabel->clear();
        done(IDOK);
    } else {
        // An ambiguous ID has its own message, while an unknown ID and a wrong password share one;
        // every failure is logged and counted.
        m_statusLabel->setText(LoadLangString(check == Check::AmbiguousId ? OwnStrings::kIdNotUnique : OwnStrings::kWrongLogin));
        RecordFailure(check);
    }
    return check;
}

CLoginDialog::Check CLoginDialog::CheckCredentials()
{
    // The ID is compared by the database (without regard to case); it only
    // ever travels as a bound value.
    CUserTable users;
    const QString statement = QStringLiteral("SELECT * FROM %1 WHERE USER_ID = ? ORDER BY INDEX ASC").arg(QLatin1String(USER_TABLE));
    LONG count = 0;
    // A failed open or count counts as no match and is reported as UnknownId.
    if (FAILED(users.Open(statement, false, DbParams{m_userId})) || FAILED(users.CountSelected(count)))
        count = 0;
    if (count == 0)
        return Check::UnknownId;
    if (count > 1)
        return Check::AmbiguousId;
    if (!VerifyUserPassword(FieldText(users.m_UserPwd), m_password))
        return Check::WrongPassword;
    m_userIndex = users.m_Index;
    // Only bit 0 of the user level decides manager status.
    m_isManager = (users.m_UserLevel & kManagerBit) != 0;
    return Check::Passed;
}

void CLoginDialog::RecordFailure(Check why)
{
    ClientLogEntry entry;
    // Each failure goes to the client log with the entered ID and the reason in the remark.
    entry.m_Type = MakeClientLogType(1, 1, 4, 0, 1, 0, 0, 0, 0);
    entry.m_Description = LoadLangString(OwnStrings::kLoginFailed);
    entry.m_Remark = why == Check::UnknownId ? QStringLiteral("%1: unknown ID").arg(m_userId)
                   : why == Check::AmbiguousId ? QStringLiteral("%1: ID not unique").arg(m_userId)
                                              : QStringLiteral("%1: wrong password").arg(m_userId);
    WriteClientLog(entry);

    ++g_failures;
    if (g_failures > kFreeFailures) {
        // Example with the default 1000 ms base: the third failure holds off 1000 ms, the fourth
        // 2000 and the fifth 4000; from the ninth on it stays at 1000 << 6 = 64000 ms.
        const int doublings = std::min(g_failures - kFreeFailures - 1, kMaxHoldOffDoublings);
        g_heldUntilMs = NowMs() + (qint64(g_holdOffBaseMs) << doublings);
        StartHoldOffCountdown();
    }
}

void CLoginDialog::StartHoldOffCountdown()
{
    // Only an idle timer is started, which keeps a running one's period; the direct tick shows the
    // time left without waiting 200 ms.
    if (!m_holdOffTimer->isActive())
        m_holdOffTimer->start();
    OnHoldOffTick();
}

void CLoginDialog::OnHoldOffTick()
{
    const int left = HoldOffLeftMs();
    if (left > 0) {
        // Rounded up to whole seconds: 1500 ms left shows 2, and 1 ms shows 1.
        const QString seconds = QString::number((left + 999) / 1000);
        m_statusLabel->setText(LoadLangString(m_checkPending ? OwnStrings::kLoginCheckPending : OwnStrings::kLoginHeldOff).arg(seconds));
        return;
    }
    m_holdOffTimer->stop();
    m_statusLabel->clear();
    // Retries the remembered OK once the hold-off ends, unless the dialog has already been
    // accepted.
    if (m_checkPending && result() != IDOK)
        OnOK();
}

void CLoginDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    const QImage picture = LoadSkinBitmap(kLoginPicture);
    // Without the skin bitmap only the base painting shows.
    if (picture.isNull())
        return;
    QPainter painter(this);
    DrawTransparentBitmap(painter, picture, 20, 20, kPictureKey);
}
