/*
 * Implements the shared base of setup pages. The constructor sizes, names and translates the page
 * while it is hidden, helpers place controls with the dialog font, and UM_TREE_REFRESH translates
 * the texts again through the overridable OnTreeRefresh.
 */
#include "setup/CSetupPage.h"

#include "setup/SetupMessages.h"

#include "controls/ControlWindows.h"
#include "controls/VirtualKeys.h"
#include "lang/LanguageFile.h"
#include "services/AppGlobals.h"

#include <QKeyEvent>
#include <QPushButton>

CSetupPage::CSetupPage(QWidget* setupDialog, UINT templateId) : QWidget(setupDialog), m_templateId(templateId)
{
    hide();
    setFont(MakeDialogFont());
    resize(kWidth, kHeight);
    SetDlgCtrlID(this, templateId);
    TranslateDialog(static_cast<int>(templateId), this);
}

CSetupPage::~CSetupPage() = default;

void CSetupPage::PlaceControl(QWidget* control, UINT id, const QRect& rect)
{
    SetDlgCtrlID(control, id);
    control->setFont(MakeDialogFont());
    control->setGeometry(rect);
}

QPushButton* CSetupPage::AddButton(const QString& text, UINT id, const QRect& rect)
{
    auto* button = new QPushButton(text, this);
    PlaceControl(button, id, rect);
    // Neither auto-default nor default, so an Enter pressed on the page can never press this
    // button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void CSetupPage::OnTreeRefresh()
{
    TranslateDialog(static_cast<int>(m_templateId), this);
}

LRESULT CSetupPage::OnMessage(UINT msg, WPARAM, LPARAM)
{
    // Any other message is ignored, and every message returns 0.
    if (msg == UM_TREE_REFRESH)
        OnTreeRefresh();
    return 0;
}

void CSetupPage::keyPressEvent(QKeyEvent* event)
{
    if (IsEnterOrEscape(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
