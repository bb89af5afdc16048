/*
 * Builds the label, line edit and OK/Cancel buttons in the constructor. Translation, fonts, the
 * length limit and the starting text wait until the first show, so a caller can set m_name after
 * construction and before the dialog is shown. accept copies the edit into m_name.
 */
#include "panels/CNameInputDialog.h"

#include "lang/ControlIds.h"
#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CNameInputDialog::CNameInputDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Enter name"));
    m_prompt = new QLabel(QStringLiteral("Enter name"), this);
    m_edit = new QLineEdit(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    SetControlId(m_prompt, 4000);
    SetControlId(m_edit, 4001);
    SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNameInputDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNameInputDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

void CNameInputDialog::showEvent(QShowEvent* event)
{
    // Only the first show initialises the dialog, so showing it again keeps what the user typed.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CNameInputDialog::OnInitDialog()
{
    m_initialised = true;
    TranslateDialog(kTemplateId, this);
    const QFont font = MakeDialogFont();
    for (QWidget* child : findChildren<QWidget*>())
        child->setFont(font);
    // The limit is set before the text, so a preset name longer than 30 characters is cut when it
    // is shown.
    m_edit->setMaxLength(kMaxLength);
    m_edit->setText(m_name);
}

void CNameInputDialog::accept()
{
    m_name = m_edit->text();
    QDialog::accept();
}
