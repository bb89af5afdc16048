// The update server of the tests: a plain HTTP server on 127.0.0.1 (a port
// of its own choosing) on a thread of its own, each connection answered on
// a thread of its own. Each path is answered as set by Serve; any other
// path gets 404. Every request's path is kept. A hostile answer sends raw
// bytes of its own, slowly if asked, and holds the connection.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class CUpdateTestServer {
public:
    struct Response {
        Response() = default;
        Response(QByteArray content) : body(std::move(content)) {}

        QByteArray body;
        bool sendLength = true;
        // The Content-Length sent (-1: the body's size).
        qint64 length = -1;
        // Sends the first half of the body, then waits until Release().
        bool stall = false;
        // When not empty: sent in place of head and body, one byte every
        // trickleMs (0: at once); then the connection is held until Release().
        QByteArray raw;
        int trickleMs = 0;
    };

    CUpdateTestServer();
    ~CUpdateTestServer();

    quint16 Port() const { return m_port; }
    QString Address() const;
    void Serve(const QByteArray& path, const Response& response);
    // Every path answers 404 again.
    void Clear();
    // Lets a stalled answer end (the connection then closes).
    void Release();

    QList<QByteArray> Requests() const;
    int Connections() const { return m_connections; }
    // Bytes of bodies sent so far.
    qint64 BodyBytesSent() const { return m_bodySent; }
    // Raw bytes sent so far.
    qint64 RawBytesSent() const { return m_rawSent; }

private:
    void Run();
    void Answer(int fd);
    // Waits until Release() or the end of the server.
    void Hold();

    int m_listen = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::vector<std::thread> m_answers;  // of the server's thread only
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<qint64> m_bodySent{0};
    std::atomic<qint64> m_rawSent{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
    QMap<QByteArray, Response> m_responses;
    QList<QByteArray> m_requests;
};
