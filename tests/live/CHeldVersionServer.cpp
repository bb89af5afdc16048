/*
 * Answers HTTP requests on loopback once each request's head has fully arrived, judging only its
 * request line. A request naming the version path is counted, then answered with the released
 * version or kept unanswered until Release; any other request gets 404. Every answer closes the
 * connection.
 */
#include "CHeldVersionServer.h"

#include "update/LiveUpdate.h"

#include <QHostAddress>

CHeldVersionServer::CHeldVersionServer()
{
    // Port zero lets the system pick a free port, which Address reports.
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Parenting to the server means the sockets are deleted along with it.
            socket->setParent(&m_server);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { OnRequest(socket); });
        }
    });
}

QString CHeldVersionServer::Address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void CHeldVersionServer::Release(const QByteArray& version)
{
    m_version = version;
    // A held client that has since disconnected leaves a null pointer, which is skipped.
    for (const QPointer<QTcpSocket>& socket : m_held)
        if (socket)
            Answer(socket, "200 OK", version);
    m_held.clear();
}

void CHeldVersionServer::OnRequest(QTcpSocket* socket)
{
    // The request line is all that is read; the head ends the request.
    if (!socket->peek(65536).contains("\r\n\r\n"))
        return;
    const QByteArray line = socket->readLine();
    socket->readAll();
    // Stops any later data from running this handler again for a request already handled.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    if (!line.contains(kVersionPath)) {
        Answer(socket, "404 Not Found", QByteArray());
        return;
    }
    ++m_questions;
    // An empty version means Release has not been called yet.
    if (m_version.isEmpty())
        m_held << socket;
    else
        Answer(socket, "200 OK", m_version);
}

void CHeldVersionServer::Answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& body)
{
    socket->write("HTTP/1.0 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
}
