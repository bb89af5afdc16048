/*
 * Sends event pushes to a client's listener over one blocking TCP connection kept in m_fd, which
 * is -1 whenever no connection is open. MakePush builds each push: an 8-byte header, the status
 * record turned to wire order and RC4-enciphered under m_key, then any zero padding. PushTo reuses
 * the kept connection after PeerClosed drains and checks it; on a closed or broken connection it
 * closes it, connects again and sends the whole push once more, reporting the route in *what.
 * Connect always drops an earlier connection first.
 */
#include "CSimEventPusher.h"

#include "SimConfigBlock.h"

#include "dvrlib/DvrByteOrder.h"
#include "dvrlib/DvrConfigCodec.h"
#include "dvrlib/DvrProtocolKey.h"
#include "dvrlib/DvrUtilities.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// An empty key is replaced by the one ProtocolKeySetting() gives.
CSimEventPusher::CSimEventPusher(std::vector<BYTE> key) : m_key(key.empty() ? ProtocolKeySetting() : std::move(key)) {}

CSimEventPusher::~CSimEventPusher()
{
    Close();
}

bool CSimEventPusher::Connect(WORD port, DWORD address, DWORD from)
{
    // Dropping any earlier connection first means a failed attempt always leaves the pusher
    // unconnected.
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    // Nagle's delay is switched off so a small push leaves at once instead of waiting to be joined
    // with later bytes.
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(from);
        // Binding before connect fixes only the source address; the port stays 0, so the system
        // picks one.
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
            Close();
            return false;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        Close();
        return false;
    }
    return true;
}

void CSimEventPusher::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CSimEventPusher::Send(const std::vector<BYTE>& bytes)
{
    std::size_t sent = 0;
    // send may take part of the buffer; the loop resumes from where it stopped and retries on
    // EINTR, while 0 or another error returns false with errno left for the caller. MSG_NOSIGNAL
    // keeps a closed peer from raising SIGPIPE.
    while (m_fd >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return m_fd >= 0;
}

bool CSimEventPusher::Push(BYTE kind, BYTE subKind, const DvrStatusRecord& record, std::size_t extraPayload)
{
    return Send(MakePush(kind, subKind, record, extraPayload));
}

bool CSimEventPusher::PushTo(WORD port, DWORD address, BYTE kind, BYTE subKind, const DvrStatusRecord& record, std::string* what)
{
    what->clear();
    const std::vector<BYTE> push = MakePush(kind, subKind, record);
    if (IsConnected()) {
        // A listener that closed its end is caught before sending, since a send into such a
        // connection can be accepted locally and still never be read.
        if (PeerClosed()) {
            *what = "on a new connection (the listener had closed the last one)";
        } else if (Send(push)) {
            return true;
        } else {
            // The connection broke under the push (a listener that went
            // away): the whole push goes again on a new one.
            *what = std::string("on a new connection (the last one broke: ") + std::strerror(errno) + ")";
        }
        Close();
    }
    // The default from of 0 applies, so the new connection comes from any local address.
    if (!Connect(port, address)) {
        *what = std::string("cannot connect: ") + std::strerror(errno);
        return false;
    }
    if (Send(push))
        return true;
    *what = std::string("the connection broke: ") + std::strerror(errno);
    Close();
    return false;
}

bool CSimEventPusher::PeerClosed()
{
    if (m_fd < 0)
        return true;
    for (;;) {
        BYTE scratch[256];
        // MSG_DONTWAIT keeps the check from blocking: EAGAIN means open with nothing pending, 0
        // means an orderly close, and any other error, such as a reset, counts as closed.
        const ssize_t n = ::recv(m_fd, scratch, sizeof(scratch), MSG_DONTWAIT);
        if (n > 0)
            continue;  // a listener sends nothing that matters
        if (n < 0 && errno == EINTR)
            continue;
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

bool CSimEventPusher::WaitForPeerClose(unsigned timeoutMs)
{
    if (m_fd < 0)
        return true;
    pollfd fd{m_fd, POLLIN, 0};
    // A timeout or poll error returns false; readable input only means the peer may have closed,
    // which PeerClosed then settles.
    if (::poll(&fd, 1, static_cast<int>(timeoutMs)) <= 0)
        return false;
    return PeerClosed();
}

std::vector<BYTE> CSimEventPusher::MakePushHeader(BYTE kind, BYTE subKind, DWORD payloadLength)
{
    std::vector<BYTE> header(8, 0);
    header[0] = kind;
    header[1] = subKind;
    // Bytes 2 and 3 stay zero; the length counts the payload only, not these 8 header bytes.
    WriteBE32(header.data() + 4, payloadLength);
    return header;
}

std::vector<BYTE> CSimEventPusher::MakePush(BYTE kind, BYTE subKind, const DvrStatusRecord& record, std::size_t extraPayload) const
{
    // Example: with extraPayload 4 the header announces sizeof(record) + 4 and the push is 8 +
    // sizeof(record) + 4 bytes long.
    std::vector<BYTE> push = MakePushHeader(kind, subKind, static_cast<DWORD>(sizeof(record) + extraPayload));
    DvrStatusRecord wire = record;
    // Wire order: every turned field big-endian, the u32 at 124 included.
    TurnStatusRecord(&wire, true);
    // A new key state per push enciphers each record from the start of the key stream; the zero
    // padding appended after it stays plain.
    Rc4State state;
    Rc4SetKey(&state, m_key.data(), static_cast<int>(m_key.size()));
    Rc4Crypt(&state, &wire, sizeof(wire));
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&wire);
    push.insert(push.end(), bytes, bytes + sizeof(wire));
    push.resize(push.size() + extraPayload, 0);
    return push;
}

DvrStatusRecord CSimEventPusher::SampleRecord(const DvrSimConfig& config)
{
    return SimConfigBlock::Status(config);
}
