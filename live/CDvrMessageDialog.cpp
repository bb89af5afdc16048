/*
 * Shows a one-line message editor whose text is kept to the bytes the DVR can show in its code
 * page. The constructor reads the remembered text and builds the edit and buttons, and
 * OnInitDialog places them at fixed geometry and translates them. Every edit is cut back by
 * OnTextEdited, and Send writes the fitted text to the profile before ending with IDOK. When a
 * test script is set, DoModal runs it in place of the modal loop.
 */
#include "live/CDvrMessageDialog.h"

#include "lang/ControlIds.h"
#include "lang/LanguageFile.h"
#include "platform/CodePage.h"
#include "platform/CProfile.h"
#include "services/AppGlobals.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <cstdio>

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kKey = QStringLiteral("Message");

// One script is shared by every dialog, and it stays in force until SetScript replaces it.
CDvrMessageDialog::Script& ModalScript()
{
    static CDvrMessageDialog::Script script;
    return script;
}

}  // namespace

CDvrMessageDialog::CDvrMessageDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Message"));
    m_text = FitText(CProfile().GetProfileString(kSection, kKey));
    m_edit = new QLineEdit(this);
    m_send = new QPushButton(QStringLiteral("&Send"), this);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(m_edit, 4001);
    SetControlId(m_send, 4002);
    SetControlId(m_cancel, 4003);
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) { OnTextEdited(text); });
    // Called after the widgets exist, since it sizes and fills them.
    OnInitDialog();
}

void CDvrMessageDialog::SetScript(Script script)
{
    ModalScript() = std::move(script);
}

void CDvrMessageDialog::OnInitDialog()
{
    setFixedSize(398, 102);
    if (QWidget* owner = parentWidget()) {
        const QRect area(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        move(area.center() - QPoint(398 / 2, 102 / 2));
    }
    const QFont font = MakeDialogFont();
    for (QWidget* child : {static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_send), static_cast<QWidget*>(m_cancel)})
        child->setFont(font);
    m_edit->setGeometry(20, 20, 360, 24);
    m_send->setGeometry(182, 60, 88, 24);
    m_cancel->setGeometry(292, 60, 88, 24);
    TranslateDialog(kDialogId, this);
    // No more characters than bytes fit; a character of several bytes is
    // held back when it is typed (OnTextEdited).
    m_edit->setMaxLength(kMaxTextBytes);
    m_edit->setText(m_text);
}

QString CDvrMessageDialog::FitText(const QString& text)
{
    return FitCodePageBytes(text, kMaxTextBytes);
}

QByteArray CDvrMessageDialog::MessageBuffer(const QString& text)
{
    // The text is fitted before the padding, so at most kMaxTextBytes bytes come ahead of the
    // zeros.
    QByteArray buffer = ToCodePage(FitText(text));
    buffer.resize(kBufferBytes, '\0');
    return buffer;
}

void CDvrMessageDialog::OnTextEdited(const QString& text)
{
    const QString fitted = FitText(text);
    if (fitted == text)
        return;
    // Keeps the caret within the shorter text: typing past the limit at the end leaves it after
    // the last character that fitted.
    const int cursor = std::min(m_edit->cursorPosition(), int(fitted.size()));
    m_edit->setText(fitted);
    m_edit->setCursorPosition(cursor);
}

void CDvrMessageDialog::OnSend()
{
    m_text = FitText(m_edit->text());
    CProfile().WriteProfileString(kSection, kKey, m_text);
    done(IDOK);
}

int CDvrMessageDialog::DoModal()
{
    if (ModalScript()) {
        // A script that never presses Send leaves IDCANCEL as the result.
        setResult(IDCANCEL);
        show();
        ModalScript()(*this);
        hide();
        return result() == IDOK ? IDOK : IDCANCEL;
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Nothing could answer a window here.
        std::fprintf(stderr, "KUV: message dialog not shown on the offscreen platform: cancelled\n");
        return IDCANCEL;
    }
    return exec() == IDOK ? IDOK : IDCANCEL;
}
