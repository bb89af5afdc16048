// The TCP server that DVRs push their events to, without a login: each
// push is an 8-byte header (event kind, sub-kind, two unused bytes, the
// big-endian payload length) and a payload whose first 132 bytes are an
// enciphered DvrStatusRecord. Every complete push is reported through the
// owning session's UserDefine as SEV_PUSHED_EVENT, with the sender's IPv4
// address in place of the session id. One session of the application runs
// the listener for all DVRs.
//
// Connections cannot crowd DVRs out: each address keeps a few connections
// at most (a new one takes the place of its oldest that has not pushed), a
// connection from an address that is no registered DVR's must deliver a
// whole push within a few seconds of its accept, every push must end within
// as long of its first byte, and part of the table is kept for the
// addresses of registered DVRs, which the owner names. A connection that
// has pushed stays open as long as the DVR keeps it.
//
// Connections are accepted on a thread of the listener's own, so that DVRs
// are not turned away while the session's thread is busy: the accepted
// connections wait for that thread (their pushes wait in the system), at
// most as many as the client table holds, and the listen queue behind
// them is as long as the system allows. Everything else runs on the thread
// of the listener's window (the thread that created the session); the lock
// guards the client table against the destructor, and UserDefine is called
// inside it.
#pragma once

#include "dvrlib/DvrRecords.h"
#include "platform/CAsyncSocket.h"
#include "platform/CLock.h"
#include "platform/CMessageTarget.h"
#include "platform/WinTypes.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CDvrSession;

// One accepted connection.
struct ListenerClient {
    static constexpr DWORD kHeaderSize = 8;
    static constexpr DWORD kBufferSize = 256;

    std::unique_ptr<CAsyncSocket> socket;
    DWORD peer = 0;          // the sender's IPv4 address, host order
    DWORD expected = 0;      // header + payload length of the push being received
    DWORD received = 0;      // bytes of the current push so far
    DWORD lastActivity = 0;  // DvrTickCount of the last bytes (or of the accept)
    DWORD pushStart = 0;     // DvrTickCount of the accept, later of a push's first byte
    bool pushed = false;     // has delivered a whole push
    BYTE buffer[kBufferSize] = {};
};

class CEventListener : public CMessageTarget {
public:
    static constexpr UINT UM_LISTEN_ACCEPT = WM_USER + 8;
    static constexpr UINT UM_LISTEN_CLIENT = WM_USER + 12;
    static constexpr UINT kDeadlineTimer = 1;
    static constexpr WORD kDefaultPort = 2712;
    static constexpr DWORD kMaxPayload = ListenerClient::kBufferSize - ListenerClient::kHeaderSize;

    // Where the listener listens and how many DVR connections it keeps; one
    // set for the process, read by StartListening.
    struct Settings {
        DWORD address = INADDR_ANY_HOST;  // host order
        WORD port = kDefaultPort;         // 0: a port the system picks
        int maxClients = 256;             // connections kept at most
        int reservedClients = 32;         // of those, kept for registered DVRs' addresses
        int maxPerAddress = 8;            // connections of one address
        DWORD pushMs = 5000;              // longest time to deliver a whole push
    };
    static void SetSettings(const Settings& settings);
    static Settings GetSettings();

    explicit CEventListener(CDvrSession* session);
    // Closes the listening socket and every client connection.
    ~CEventListener() override;

    // Binds, listens, empties the client table and sets the session's
    // listening flag. False (flag clear) when the port cannot be bound or
    // listened on; a later call tries again.
    BOOL StartListening();
    // The port listened on (host order), 0 while not listening.
    WORD GetPort() const;
    int GetClientCount();
    // The addresses (host order) of the registered DVRs, once per DVR: they
    // may use the reserved part of the client table, and an address keeps
    // maxPerAddress connections for each DVR behind it.
    void SetRegisteredPeers(std::vector<DWORD> peers);

protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Takes over the connections the accepting thread accepted.
    void OnAccept();
    // A new connection enters the client table (when there is room).
    void AdoptClient(std::unique_ptr<CAsyncSocket> socket, DWORD peer, DWORD acceptedAt);
    void StartAccepting();
    void StopAccepting();
    void AcceptLoop();
    void OnClientEvent(WPARAM socketId, long event);
    // One read notification. False when the client must be dropped.
    bool Read(ListenerClient& client);
    void Dispatch(ListenerClient& client);
    void DropLateClients();
    void CloseClients();
    bool IsRegisteredPeer(DWORD peer) const;
    // Makes room for a new connection from peer: false when it must be refused.
    bool MakeRoomFor(DWORD peer);
    std::vector<ListenerClient>::iterator DropClient(std::vector<ListenerClient>::iterator client, const char* why);

    CDvrSession* m_session;
    std::unique_ptr<CAsyncSocket> m_listenSocket;
    bool m_listening = false;
    CLock m_lock;
    std::vector<ListenerClient> m_clients;
    std::vector<DWORD> m_registeredPeers;  // sorted, once per DVR
    Settings m_settings;

    // A connection the accepting thread took, waiting for this thread.
    struct Accepted {
        int fd;
        DWORD peer;        // host order
        DWORD acceptedAt;  // DvrTickCount
    };
    std::thread m_acceptThread;
    int m_wakeFd = -1;  // eventfd: stop, or room again in the queue
    std::mutex m_acceptMutex;
    std::vector<Accepted> m_accepted;
    std::size_t m_acceptRoom = 0;
    bool m_stopAccepting = false;
    bool m_acceptPosted = false;
};
