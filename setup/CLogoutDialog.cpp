/*
 * Builds and runs the logout dialog. The constructor lays out the two picture buttons with their
 * captions and a Cancel button, puts the user's ID from USER_TABLE in the title, translates the
 * window and centres it. DoModal hands control to the test script when one is set, cancels without
 * showing anything on the offscreen platform, and otherwise runs the modal loop. Clicks on the
 * picture buttons arrive through OnMessage, which maps each button id to done(IDYES) or
 * done(IDNO); Cancel and Escape go through reject to IDCANCEL.
 */
#include "setup/CLogoutDialog.h"

#include "controls/ControlDefs.h"
#include "controls/ControlWindows.h"
#include "db/DbTables.h"
#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"
#include "services/MonitorTable.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr UINT IDS_LOGOUT = 61365;
constexpr UINT IDS_LOCK = 61366;
constexpr COLORREF kUpperBand = RGB(169, 184, 198);
constexpr COLORREF kLowerBand = RGB(236, 233, 216);
constexpr int kLowerBandTop = 100;

// Shared by every instance; while it is empty, DoModal shows the real window.
CLogoutDialog::Script g_script;

}  // namespace

void CLogoutDialog::SetScript(Script script)
{
    g_script = std::move(script);
}

CLogoutDialog::CLogoutDialog(QWidget* parent, int user) : QDialog(parent)
{
    OnInitDialog(user);
}

CLogoutDialog::~CLogoutDialog() = default;

void CLogoutDialog::OnInitDialog(int user)
{
    setWindowTitle(QStringLiteral("Logout"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(360, 160);
    const QFont font = MakeDialogFont();

    m_logoutCaption.Create(LoadLangString(IDS_LOGOUT), QRect(68, 74, 92, 16), this, 4000);
    m_lockCaption.Create(LoadLangString(IDS_LOCK), QRect(206, 74, 92, 16), this, 4001);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    SetDlgCtrlID(m_cancelButton, 4002);
    m_cancelButton->setGeometry(134, 118, 100, 28);
    // Not made default when it has focus, so Enter reaches accept (IDOK) instead of clicking
    // Cancel.
    m_cancelButton->setAutoDefault(false);
    for (QWidget* control : {static_cast<QWidget*>(&m_logoutCaption), static_cast<QWidget*>(&m_lockCaption), static_cast<QWidget*>(m_cancelButton)})
        control->setFont(font);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });

    m_logoutButton.Create(QRect(QPoint(90, 22), QPoint(137, 69)), this, kLogoutButton);
    m_lockButton.Create(QRect(QPoint(229, 20), QPoint(276, 67)), this, kLockButton);
    for (CTextStatic* caption : {&m_logoutCaption, &m_lockCaption})
        caption->SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE, kUpperBand);
    m_logoutCaption.SetText(LoadLangString(IDS_LOGOUT));
    m_lockCaption.SetText(LoadLangString(IDS_LOCK));

    // "<caption> - <user ID>", before the translation (which may replace it all).
    QString userId;
    // A negative user, a failed query or no matching row leaves the ID empty, so the title then
    // ends in " - ".
    if (user >= 0) {
        CUserTable users;
        const QString statement = QStringLiteral("SELECT * FROM %1 WHERE INDEX = ?").arg(QLatin1String(USER_TABLE));
        LONG count = 0;
        if (SUCCEEDED(users.Open(statement, false, DbParams{user})) && SUCCEEDED(users.CountSelected(count)) && count > 0)
            userId = FieldText(users.m_UserId);
    }
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + userId);
    TranslateDialog(kDialogId, this);

    // Centred on the monitor of the parent (or the one at the origin).
    QRect placement(parentWidget() ? parentWidget()->geometry().center() : QPoint(0, 0), size());
    CenterRectOnMonitor(placement, kMonitorCenter);
    // Only the top-left corner of the adjusted rectangle is applied; the size stays the fixed 360
    // x 160.
    move(placement.topLeft());
}

int CLogoutDialog::DoModal()
{
    if (g_script)
        return g_script(*this);
    // With no script, nothing could answer a modal loop here, so the dialog returns IDCANCEL at
    // once.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "KUV: logout dialog not shown on the offscreen platform: cancelled\n");
        return IDCANCEL;
    }
    return exec();
}

void CLogoutDialog::OnLogout()
{
    done(IDYES);
}

void CLogoutDialog::OnLock()
{
    done(IDNO);
}

void CLogoutDialog::reject()
{
    done(IDCANCEL);
}

void CLogoutDialog::accept()
{
    done(IDOK);
}

LRESULT CLogoutDialog::OnMessage(UINT msg, WPARAM, LPARAM lParam)
{
    // The picture buttons post their id; the click ends the dialog.
    if (lParam != kSkinButtonClicked)
        return 0;
    // msg carries the clicked button's control id; any other id is ignored and still returns 0.
    if (msg == kLogoutButton)
        OnLogout();
    else if (msg == kLockButton)
        OnLock();
    return 0;
}

void CLogoutDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole area is filled with the upper colour first; the lower band then covers everything
    // from y = 100 down, which is 60 pixels at the fixed height of 160.
    painter.fillRect(rect(), ColorFromRef(kUpperBand));
    painter.fillRect(QRect(0, kLowerBandTop, width(), height() - kLowerBandTop), ColorFromRef(kLowerBand));
}
