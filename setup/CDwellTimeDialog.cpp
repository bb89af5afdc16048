/*
 * A modal dialog asks for a dwell time in whole seconds and accepts only a value above zero. The
 * constructor places five controls at fixed positions, gives them ids, passes the dialog to
 * TranslateDialog and positions it. OnEditChanged clamps the edit to kMaxSeconds as the user types
 * and keeps m_value current. OnOk recomputes the value and closes with IDOK. DoModal reduces the
 * result of exec to IDOK or IDCANCEL.
 */
#include "setup/CDwellTimeDialog.h"

#include "controls/ControlWindows.h"
#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"
#include "services/MonitorTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

CDwellTimeDialog::CDwellTimeDialog(QWidget* parent, int initialSeconds) : QDialog(parent), m_value(initialSeconds)
{
    setWindowTitle(QStringLiteral("Set dwell time"));
    setFixedSize(388, 114);
    const QFont font = MakeDialogFont();
    setFont(font);
    auto* label = new QLabel(QStringLiteral("Dwell time:"), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit = new QLineEdit(QString::number(initialSeconds), this);
    m_edit->setAlignment(Qt::AlignRight);
    // Only digits can be entered, so a sign or a space never reaches Clamped.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    auto* unit = new QLabel(QStringLiteral("sec"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    const struct {
        QWidget* control;
        UINT id;
        QRect rect;
    } places[] = {{label, 4000, QRect(18, 18, 114, 28)},
                  {m_edit, 4001, QRect(154, 18, 112, 28)},
                  {unit, 4002, QRect(282, 18, 82, 28)},
                  {m_ok, 4003, QRect(154, 72, 100, 28)},
                  {cancel, 4004, QRect(274, 72, 100, 28)}};
    // Each control gets its id, rectangle and font before TranslateDialog runs.
    for (const auto& p : places) {
        SetDlgCtrlID(p.control, p.id);
        p.control->setGeometry(p.rect);
        p.control->setFont(font);
    }
    m_ok->setDefault(true);
    cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    connect(m_edit, &QLineEdit::textEdited, this, [this] { OnEditChanged(); });
    TranslateDialog(static_cast<int>(kTemplateId), this);
    // The rectangle starts centred on the parent's window frame and then goes through
    // CenterRectOnMonitor before the move.
    QRect rect(QPoint(0, 0), size());
    if (parent)
        rect.moveCenter(parent->window()->frameGeometry().center());
    CenterRectOnMonitor(rect, kMonitorCenter);
    move(rect.topLeft());
    m_edit->selectAll();
    m_edit->setFocus();
}

int CDwellTimeDialog::Clamped(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // Text that is not a number, or is negative, gives 0.
    if (!ok || value < 0)
        return 0;
    return static_cast<int>(std::min<qlonglong>(value, kMaxSeconds));
}

void CDwellTimeDialog::OnEditChanged()
{
    const QString text = m_edit->text();
    bool ok = false;
    const qlonglong typed = text.toLongLong(&ok);
    // Digits beyond the limit (or too many for a number) become the limit.
    if ((ok && typed > kMaxSeconds) || (!ok && !text.isEmpty()))
        m_edit->setText(QString::number(kMaxSeconds));
    m_value = Clamped(m_edit->text());
}

void CDwellTimeDialog::OnOk()
{
    m_value = Clamped(m_edit->text());
    // A value of 0 keeps the dialog open and reselects the text.
    if (m_value > 0) {
        done(IDOK);
        return;
    }
    m_edit->selectAll();
    m_edit->setFocus();
}

int CDwellTimeDialog::DoModal()
{
    // Any result of exec other than IDOK, such as Escape, becomes IDCANCEL.
    return exec() == IDOK ? IDOK : IDCANCEL;
}
