// The DVR text message dialog (template 5280, "Message"): one line of text
// that the view sends to a DVR, which shows it on its own screen. The last
// text sent is remembered in the profile (Settings, Message).
//
// The DVR takes a 64-byte buffer in its code page and shows one screen line:
// the 43 bytes in front of byte 43, which ends the text. The text is held to
// those 43 bytes, and the edit takes no character beyond them, so what the
// operator types is what the DVR shows.
//
// Tests run the dialog through SetScript: DoModal shows it and calls the
// script instead of running a modal loop.
#pragma once

#include "dvrlib/DvrProtocol.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

class CDvrMessageDialog : public QDialog {
public:
    static constexpr int kDialogId = 5280;
    // The DVR's buffer and the text it shows of it.
    static constexpr int kBufferBytes = kTextMessageBytes;
    static constexpr int kMaxTextBytes = kTextMessageChars;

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
