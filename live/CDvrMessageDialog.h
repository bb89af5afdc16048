// The DVR text message dialog (template 5280, "Message"): one line of text
// that the view sends to a DVR, which shows it on its own screen. The last
// text sent is remembered in the profile (Settings, Message).
//
// The DVR takes 64 bytes in its code page with the terminating zero, so the
// text is held to 63 bytes in that code page: the edit takes no character
// beyond them.
//
// Tests run the dialog through SetScript: DoModal shows it and calls the
// script instead of running a modal loop.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

class CDvrMessageDialog : public QDialog {
public:
    static constexpr int kDialogId = 5280;
    // The DVR's buffer and the text it can hold in front of the terminator.
    static constexpr int kBufferBytes = 64;
    static constexpr int kMaxTextBytes = kBufferBytes - 1;

    explicit CDvrMessageDialog(QWidget* parent);

    // IDOK after Send, else IDCANCEL (also on the offscreen platform
    // without a script).
    int DoModal();
    using Script = std::function<void(CDvrMessageDialog&)>;
    static void SetScript(Script script);

    // The longest beginning of text, in whole characters, that fits the
    // DVR's buffer in the code page.
    static QString FitText(const QString& text);
    // The text in the code page, zero-filled to the DVR's 64 bytes.
    static QByteArray MessageBuffer(const QString& text);

    QLineEdit* Edit() const { return m_edit; }
    QPushButton* SendButton() const { return m_send; }
    QPushButton* CancelButton() const { return m_cancel; }

    // The message (read from the profile at construction, the edit's text
    // after Send).
    QString m_text;

    // Send: the text is read, remembered in the profile and the dialog ends
    // with IDOK.
    void OnSend();

private:
    void OnInitDialog();
    void OnTextEdited(const QString& text);

    QLineEdit* m_edit = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
};
