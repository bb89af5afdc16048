#include "update/CHttpGet.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace {
constexpr int kSliceMs = 50;
constexpr int kMaxHeadBytes = 16384;
}  // namespace

CHttpGet::CHttpGet(int timeoutMs) : m_timeoutMs(timeoutMs) {}

CHttpGet::~CHttpGet()
{
    Close();
}

void CHttpGet::Fail(const QString& text)
{
    if (m_error.isEmpty())
        m_error = text;
    if (m_socket)
        m_socket->abort();
}

bool CHttpGet::WaitForData(const Idle& idle)
{
    QElapsedTimer timer;
    timer.start();
    while (m_socket->bytesAvailable() == 0) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return false;
        if (timer.elapsed() > m_timeoutMs) {
            Fail(QStringLiteral("the server did not answer in time"));
            return false;
        }
        if (idle && !idle()) {
            Fail(QStringLiteral("cancelled"));
            return false;
        }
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
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        m_error = QStringLiteral("not an HTTP address");
        return false;
    }
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(url.host(), quint16(url.port(80)));
    QElapsedTimer timer;
    timer.start();
    while (!m_socket->waitForConnected(kSliceMs)) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState || timer.elapsed() > m_timeoutMs) {
            Fail(QStringLiteral("cannot connect to %1: %2").arg(url.authority(), m_socket->errorString()));
            return false;
        }
        if (idle && !idle()) {
            Fail(QStringLiteral("cancelled"));
            return false;
        }
    }
    const QByteArray request = "GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment)
                               + " HTTP/1.0\r\nHost: " + url.authority().toUtf8()
                               + "\r\nUser-Agent: KUV\r\nConnection: close\r\n\r\n";
    m_socket->write(request);
    if (!m_socket->waitForBytesWritten(m_timeoutMs)) {
        Fail(QStringLiteral("cannot send the request: %1").arg(m_socket->errorString()));
        return false;
    }

    // The head: status line and header lines up to an empty line.
    QByteArray head;
    while (!head.contains("\r\n\r\n") && !head.contains("\n\n")) {
        if (head.size() > kMaxHeadBytes) {
            Fail(QStringLiteral("the answer's head is too long"));
            return false;
        }
        if (!m_socket->canReadLine() && !WaitForData(idle)) {
            if (!Failed())
                Fail(QStringLiteral("the connection closed before the answer"));
            return false;
        }
        if (m_socket->canReadLine())
            head += m_socket->readLine();
        else if (m_socket->bytesAvailable() > kMaxHeadBytes)
            head += m_socket->read(kMaxHeadBytes + 1);
    }
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> status = lines.front().trimmed().split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/") || status[1] != "200") {
        Fail(QStringLiteral("the server answered %1").arg(QString::fromLatin1(lines.front().trimmed().left(80))));
        return false;
    }
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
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
    if (max <= 0 || !WaitForData(idle))
        return {};
    const QByteArray data = m_socket->read(max);
    m_bodyRead += data.size();
    return data;
}

void CHttpGet::Close()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
}
