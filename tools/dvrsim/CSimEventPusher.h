// How the simulator pushes its events to a client's event listener: it
// connects to the listener's address and sends pushes, each an 8-byte
// header (event kind, sub-kind, two zero bytes, the big-endian payload
// length) and a payload whose first 132 bytes are the DVR's status record,
// RC4-enciphered under the protocol key. Tests can also send any bytes, in
// parts of their choosing.
//
// A client that restarts closes its end of the connection: PushTo notices
// a connection the listener has closed (or one that breaks under the push)
// and pushes the event whole on a new one.
//
// Blocking and single-threaded: each call returns when the bytes are sent.
#pragma once

#include "DvrSimConfig.h"

#include "dvrlib/DvrRecords.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

class CSimEventPusher {
public:
    // key: the protocol key (empty: the installation's key).
    explicit CSimEventPusher(std::vector<BYTE> key = {});
    ~CSimEventPusher();
    CSimEventPusher(const CSimEventPusher&) = delete;
    CSimEventPusher& operator=(const CSimEventPusher&) = delete;

    // Addresses in host order; from, when not 0, is the local address the
    // connection comes from (any 127.x.y.z stands for another DVR on loopback).
    bool Connect(WORD port, DWORD address = 0x7F000001u, DWORD from = 0);
    bool IsConnected() const { return m_fd >= 0; }
    void Close();

    // One push of the record (host order) behind a header of this kind;
    // extraPayload zero bytes follow the record.
    bool Push(BYTE kind, BYTE subKind, const DvrStatusRecord& record, std::size_t extraPayload = 0);
    // One push to the listener at port and address over the connection
    // kept from the last push, or over a new one when there is none, when
    // the listener has closed it, or when it breaks during the push (then
    // the whole push goes again, once). False when it cannot be delivered;
    // *what tells what happened (why it failed, or that it went on a new
    // connection and why), empty for a push on the kept connection.
    bool PushTo(WORD port, DWORD address, BYTE kind, BYTE subKind, const DvrStatusRecord& record, std::string* what);
    bool Send(const std::vector<BYTE>& bytes);
    // True when the listener has closed the connection within the time.
    bool WaitForPeerClose(unsigned timeoutMs);
    // True when the listener has closed (or reset) the connection by now;
    // anything it sent is read and dropped.
    bool PeerClosed();

    // The bytes of one push.
    std::vector<BYTE> MakePush(BYTE kind, BYTE subKind, const DvrStatusRecord& record, std::size_t extraPayload = 0) const;
    // A push header announcing payloadLength bytes.
    static std::vector<BYTE> MakePushHeader(BYTE kind, BYTE subKind, DWORD payloadLength);
    // A plausible status record (host order) for this DVR.
    static DvrStatusRecord SampleRecord(const DvrSimConfig& config);

private:
    std::vector<BYTE> m_key;
    int m_fd = -1;
};
