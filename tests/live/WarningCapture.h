// The warnings Qt and the program print while one of these lives, kept for
// the test to read (one at a time; the previous handler is put back).
#pragma once

#include <QStringList>
#include <QtGlobal>

class WarningCapture {
public:
    WarningCapture() : m_previous(qInstallMessageHandler(&WarningCapture::Keep)) { Current() = this; }
    ~WarningCapture()
    {
        qInstallMessageHandler(m_previous);
        Current() = nullptr;
    }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    const QStringList& Lines() const { return m_lines; }
    // The warnings that contain text, joined for a failure's message.
    QString Containing(const QString& text) const { return m_lines.filter(text).join(QLatin1Char('\n')); }

private:
    static WarningCapture*& Current()
    {
        static WarningCapture* current = nullptr;
        return current;
    }
    static void Keep(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (Current() && type >= QtWarningMsg)
            Current()->m_lines.append(text);
    }

    QtMessageHandler m_previous;
    QStringList m_lines;
};
