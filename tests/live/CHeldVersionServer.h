// An update server on loopback whose answer to the version question is
// held until Release: the program's check is under way meanwhile. Every
// other request is answered 404 at once. Runs in the test's event loop.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class CHeldVersionServer {
public:
    CHeldVersionServer();

    QString Address() const;
    // The version question has come and waits for its answer.
    bool Asked() const { return !m_held.isEmpty(); }
    int Questions() const { return m_questions; }
    // The held question (and any later one) is answered with version.
    void Release(const QByteArray& version);

private:
    void OnRequest(QTcpSocket* socket);
    static void Answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& body);

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_held;
    QByteArray m_version;
    int m_questions = 0;
};
