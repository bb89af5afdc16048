// One plain HTTP/1.0 GET with blocking reads, usable on any thread (no event
// loop needed). Waits are cut into short slices; between them an idle
// callback may keep the user interface alive or give up.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpSocket;

class CHttpGet {
public:
    // Called between waits; false gives up the wait (as a failure).
    using Idle = std::function<bool()>;

    explicit CHttpGet(int timeoutMs = 15000);
    ~CHttpGet();
    CHttpGet(const CHttpGet&) = delete;
    CHttpGet& operator=(const CHttpGet&) = delete;

    // Connects, sends the request and reads the answer's head. True only for
    // the status 200.
    bool Open(const QUrl& url, const Idle& idle = {});
    // The Content-Length of the answer, -1 when it gave none.
    qint64 ContentLength() const { return m_contentLength; }
    // Up to max bytes of the body; empty at its end or on a failure (Failed()).
    QByteArray Read(qint64 max, const Idle& idle = {});
    bool Failed() const { return !m_error.isEmpty(); }
    QString ErrorString() const { return m_error; }
    void Close();

private:
    bool WaitForData(const Idle& idle);
    void Fail(const QString& text);

    int m_timeoutMs;
    std::unique_ptr<QTcpSocket> m_socket;
    qint64 m_contentLength = -1;
    qint64 m_bodyRead = 0;
    QString m_error;
};
