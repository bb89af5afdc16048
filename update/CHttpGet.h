// One plain HTTP/1.0 GET with blocking reads, usable on any thread (no event
// loop needed). Waits are cut into short slices; between them an idle
// callback may give up (cancel, or a time limit of the caller). Connecting,
// sending the request and reading the answer's head together take at most
// the time-out; each wait for body bytes at most the time-out again. A head
// longer than kMaxHeadBytes is refused, whatever its line ends.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QElapsedTimer;
class QTcpSocket;

class CHttpGet {
public:
    // Called between waits; false gives up the wait (as a failure).
    using Idle = std::function<bool()>;
    static constexpr int kMaxHeadBytes = 16384;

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
    // Gives up the answer as a failure with this reason (a body longer than
    // its kind can be, say).
    void Fail(const QString& text);
    bool Failed() const { return !m_error.isEmpty(); }
    QString ErrorString() const { return m_error; }
    void Close();

private:
    // False (after Fail with late, or as cancelled) once the time-out after
    // since has passed or idle gives up.
    bool MayWait(const Idle& idle, const QElapsedTimer& since, const QString& late);
    // Waits until bytes can be read, at most until the time-out after since.
    bool WaitForData(const Idle& idle, const QElapsedTimer& since);

    int m_timeoutMs;
    std::unique_ptr<QTcpSocket> m_socket;
    qint64 m_contentLength = -1;
    qint64 m_bodyRead = 0;
    // Body bytes read with the head.
    QByteArray m_pending;
    QString m_error;
};
