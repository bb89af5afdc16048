/*
 * Performs one blocking HTTP/1.0 GET over a QTcpSocket. Open connects, sends the request, reads
 * the head up to its empty line, accepts only status 200 and notes any Content-Length. Bytes read
 * past the head wait in m_pending for Read, which hands out body chunks up to that length. Every
 * wait is cut into 50 ms slices so the time-out and the caller's idle callback are checked between
 * them. Fail keeps the first error text and aborts the socket, which stops further waits.
 */
#include "update/CHttpGet.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace {
constexpr int kSliceMs = 50;

// Where the head ends (the index after its empty line), -1 before that.
qsizetype HeadEnd(const QByteArray& bytes)
{
    // The earlier separator wins, so heads with bare LF line ends also work. For "HTTP/1.0 200
    // OK\r\n\r\nab" the CRLF pair is at 15 and the body starts at 19.
    const qsizetype crlf = bytes.indexOf("\r\n\r\n");
    const qsizetype lf = bytes.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return crlf + 4;
    return lf >= 0 ? lf + 2 : -1;
}
}  // namespace

CHttpGet::CHttpGet(int timeoutMs) : m_timeoutMs(timeoutMs) {}

CHttpGet::~CHttpGet()
{
    Close();
}

void CHttpGet::Fail(const QString& text)
{
    // Only the first failure is kept, so a later "cancelled" or time-out cannot hide the cause.
    if (m_error.isEmpty())
        m_error = text;
    if (m_socket)
        m_socket->abort();
}

bool CHttpGet::MayWait(const Idle& idle, const QElapsedTimer& since, const QString& late)
{
    if (since.elapsed() > m_timeoutMs) {
        Fail(late);
        return false;
    }
    if (idle && !idle()) {
        Fail(QStringLiteral("cancelled"));
        return false;
    }
    return true;
}

bool CHttpGet::WaitForData(const Idle& idle, const QElapsedTimer& since)
{
    // Bytes still buffered after the peer closed are handed out before the closed state is
    // noticed.
    while (m_socket->bytesAvailable() == 0) {
        if (m_socket->state() != QAbstractSocket::ConnectedState
            || !MayWait(idle, since, QStringLiteral("the server did not answer in time")))
            return false;
        m_socket->waitForReadyRead(kSliceMs);
    }
    return true;
}

bool CHttpGet::Open(const QUrl& url, const Idle& idle)
{
    Close();
    m_error.clear();
    m_contentLength = -1;
    m_bodyRead = 0;
    m_pending.clear();
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        m_error = QStringLiteral("not an HTTP address");
        return false;
    }
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(url.host(), quint16(url.port(80)));
    QElapsedTimer timer;
    timer.start();
    while (!m_socket->waitForConnected(kSliceMs)) {
        const QString cannot = QStringLiteral("cannot connect to %1: %2").arg(url.authority(), m_socket->errorString());
        // waitForConnected also returns false when a slice merely ran out. Only the unconnected
        // state means the attempt is over.
        if (m_socket->state() == QAbstractSocket::UnconnectedState) {
            Fail(cannot);
            return false;
        }
        if (!MayWait(idle, timer, cannot))
            return false;
    }
    // Only the path and query go on the request line. HTTP/1.0 with Connection: close makes the
    // body end where the connection does.
    const QByteArray request = "GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment)
                               + " HTTP/1.0\r\nHost: " + url.authority().toUtf8()
                               + "\r\nUser-Agent: KUV\r\nConnection: close\r\n\r\n";
    m_socket->write(request);
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(kSliceMs) && m_socket->state() != QAbstractSocket::ConnectedState) {
            Fail(QStringLiteral("cannot send the request: %1").arg(m_socket->errorString()));
            return false;
        }
        if (!MayWait(idle, timer, QStringLiteral("cannot send the request in time")))
            return false;
    }

    // The head: status line and header lines up to an empty line, read as
    // it comes (a line may arrive in pieces, or never end) and within the
    // time-out as a whole.
    QByteArray head;
    qsizetype end = -1;
    while ((end = HeadEnd(head)) < 0) {
        if (head.size() > kMaxHeadBytes) {
            Fail(QStringLiteral("the answer's head is too long"));
            return false;
        }
        if (!WaitForData(idle, timer)) {
            if (!Failed())
                Fail(QStringLiteral("the connection closed before the answer"));
            return false;
        }
        // Reading at most kMaxHeadBytes + 1 - size keeps head at most one byte over the limit,
        // which the size check catches on the next pass.
        head += m_socket->read(kMaxHeadBytes + 1 - head.size());
    }
    m_pending = head.mid(end);
    head.truncate(end);
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> status = lines.front().trimmed().split(' ');
    // Only exactly 200 passes; "HTTP/1.1 200 OK" splits into three parts. Any other code fails,
    // with the status line cut to 80 characters.
    if (status.size() < 2 || !status[0].startsWith("HTTP/") || status[1] != "200") {
        Fail(QStringLiteral("the server answered %1").arg(QString::fromLatin1(lines.front().trimmed().left(80))));
        return false;
    }
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            // The last Content-Length line wins. An unreadable or negative value leaves -1, which
            // means the body runs until the connection closes.
            m_contentLength = ok && length >= 0 ? length : -1;
        }
    }
    return true;
}

QByteArray CHttpGet::Read(qint64 max, const Idle& idle)
{
    if (!m_socket || Failed() || max <= 0)
        return {};
    if (m_contentLength >= 0)
        max = std::min(max, m_contentLength - m_bodyRead);
    if (max <= 0)
        return {};
    QByteArray data;
    if (!m_pending.isEmpty()) {
        data = m_pending.left(max);
        m_pending.remove(0, data.size());
    } else {
        // The timer starts anew on each call, so the time-out bounds each wait rather than the
        // whole body.
        QElapsedTimer timer;
        timer.start();
        // When the connection simply closed, this returns empty with no error recorded.
        if (!WaitForData(idle, timer))
            return {};
        data = m_socket->read(max);
    }
    m_bodyRead += data.size();
    return data;
}

void CHttpGet::Close()
{
    if (m_socket) {
        m_socket->abort();
        // Abort drops any unsent data and closes at once; resetting lets Open and Read see that no
        // socket is left.
        m_socket.reset();
    }
}
