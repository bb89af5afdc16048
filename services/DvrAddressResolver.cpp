/*
 * Resolves a DVR's address text to a host-order IPv4 address by one of three routes. A text of
 * only digits and dots is parsed as a dotted address. A six-hex-digit name under the configured
 * directory domain becomes a hand-built DNS A question, which is sent over UDP up to `tries`
 * times; after each send the code polls for `tryWaitMs`. Any other text goes to getaddrinfo. A
 * reply counts only when it comes from the server's address and port and ReadReply finds our ID in
 * it. The pumped form runs this on a worker thread while a local event loop keeps the UI thread
 * serving events.
 */
#include "services/DvrAddressResolver.h"

#include "platform/CProfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>

namespace {

// BuildQuestion refuses a longer question. The name is "<6 hex>.<domain>", so only a long domain
// can push it over.
constexpr int kMaxQuestionBytes = 128;
constexpr int kMaxReplyBytes = 512;   // the largest DNS message over UDP
constexpr int kMaxNameBytes = 255;
// Caps how many compression pointers are followed, so a reply whose pointers form a loop fails
// instead of spinning.
constexpr int kMaxPointerJumps = 64;
constexpr quint16 kTypeA = 1;
constexpr quint16 kClassIn = 1;

// LastPartTooLarge is kept apart from Malformed because ResolveDvrAddress maps it to 0xFFFFFFFF,
// not 0.
enum class Dotted { Valid, Malformed, LastPartTooLarge };

// A decimal part of a dotted address; -1 when empty or not a number, 256 for
// any value above 255.
int DottedPart(QStringView part)
{
    if (part.isEmpty())
        return -1;
    int value = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9')
            return -1;
        // Clamping at 256 keeps a long run of digits from overflowing and still marks the part as
        // too large. For "1000" the value goes 1, 10, 100, then min(1000, 256) = 256.
        value = std::min(value * 10 + (c.unicode() - u'0'), 256);
    }
    return value;
}

// Four decimal parts of 0-255 separated by single dots, nothing else.
Dotted ParseDotted(const QString& text, DWORD* address)
{
    // A trailing or doubled dot makes an empty part, which DottedPart rejects, so "1.2.3." and
    // "1..2.3" are Malformed.
    const QList<QStringView> parts = QStringView(text).split(u'.');
    if (parts.size() != 4)
        return Dotted::Malformed;
    DWORD result = 0;
    for (int i = 0; i < 4; ++i) {
        const int value = DottedPart(parts[i]);
        if (value < 0)
            return Dotted::Malformed;
        if (value > 255)
            return i == 3 ? Dotted::LastPartTooLarge : Dotted::Malformed;
        result = (result << 8) | static_cast<DWORD>(value);
    }
    *address = result;
    return Dotted::Valid;
}

bool IsDigitsAndDots(const QString& text)
{
    for (QChar c : text) {
        if (c != u'.' && (c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

QString NormalizedDomain(const QString& domain)
{
    // Lower-casing and dropping a trailing root dot make "DVR.Example.NET." and "dvr.example.net"
    // compare equal.
    QString d = domain.trimmed().toLower();
    if (d.endsWith(u'.'))
        d.chop(1);
    return d;
}

// The system's host-name lookup: the first IPv4 address, 0 when none.
DWORD LookUpHostName(const QString& name)
{
    const QByteArray host = name.toUtf8();
    // An embedded NUL would cut the name short in the C call, so such a text resolves to nothing.
    if (host.isEmpty() || host.contains('\0'))
        return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // A failed lookup or an empty list gives 0, the same result as an unparsable text.
    if (getaddrinfo(host.constData(), nullptr, &hints, &list) != 0 || !list)
        return 0;
    DWORD result = 0;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr) {
            // Only the first IPv4 entry is used. It is converted to host order to match the other
            // two routes.
            result = ntohl(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr);
            break;
        }
    }
    freeaddrinfo(list);
    return result;
}

bool IsLabelByte(char c)
{
    // Only lower-case letters pass, so the name must already be lower case. QueryDvrDirectory
    // lowers the domain, and QByteArray::number writes lower-case hex digits.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

void AppendWord(QByteArray& out, quint16 value)
{
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xFF));
}

// One A question, class IN, no recursion asked, for <6 hex digits>.<domain>.
// Empty when the domain cannot form a name or the question gets too long.
QByteArray BuildQuestion(quint16 id, const QByteArray& name)
{
    QByteArray out;
    AppendWord(out, id);
    // Flags of 0 ask a standard query with recursion not desired. The three zero counts below are
    // the answer, authority and additional record counts.
    AppendWord(out, 0);  // flags
    AppendWord(out, 1);  // one question
    AppendWord(out, 0);
    AppendWord(out, 0);
    AppendWord(out, 0);
    for (const QByteArray& label : name.split('.')) {
        // An empty label (from a doubled or leading dot) or one over the DNS limit of 63 bytes
        // makes the question empty.
        if (label.isEmpty() || label.size() > 63)
            return {};
        for (char c : label) {
            if (!IsLabelByte(c))
                return {};
        }
        out.append(static_cast<char>(label.size()));
        out.append(label);
    }
    out.append('\0');
    AppendWord(out, kTypeA);
    AppendWord(out, kClassIn);
    return out.size() <= kMaxQuestionBytes ? out : QByteArray();
}

// Reads a reply strictly within its received bytes.
class ReplyReader {
public:
    ReplyReader(const unsigned char* data, int size) : m_data(data), m_size(size) {}

    bool Word(int at, quint16* value) const
    {
        // Checking at + 2 covers both bytes, so every offset taken from a malformed reply is
        // tested before it is read.
        if (at < 0 || at + 2 > m_size)
            return false;
        *value = static_cast<quint16>((m_data[at] << 8) | m_data[at + 1]);
        return true;
    }

    // Reads the (possibly compressed) name at *pos in lower case with dots
    // between labels; *pos moves past the name where it stands. Fails on a
    // name that runs past the bytes, a pointer loop, a reserved label type
    // or a name longer than DNS allows.
    bool Name(int* pos, QByteArray* name) const
    {
        name->clear();
        int at = *pos;
        int jumps = 0;
        // After the first pointer the caller's position stays just past that pointer, because the
        // rest of the name lies elsewhere in the message.
        bool jumped = false;
        int length = 0;
        for (;;) {
            if (at >= m_size)
                return false;
            const unsigned char b = m_data[at];
            if (b == 0) {
                if (!jumped)
                    *pos = at + 1;
                return true;
            }
            if ((b & 0xC0) == 0xC0) {
                if (at + 1 >= m_size || ++jumps > kMaxPointerJumps)
                    return false;
                if (!jumped)
                    *pos = at + 2;
                jumped = true;
                // The target is the low 14 bits of the two bytes. For example, 0xC0 0x0C points to
                // offset 12, where the question name starts.
                at = ((b & 0x3F) << 8) | m_data[at + 1];
                continue;
            }
            // A length byte whose top bits are 01 or 10 is a reserved label type, and the name
            // fails.
            if (b & 0xC0)
                return false;
            if (at + 1 + b > m_size)
                return false;
            // Each label counts its length byte. With the limit of 255 a name of four 63-byte
            // labels (4 x 64 = 256) fails.
            length += b + 1;
            if (length > kMaxNameBytes)
                return false;
            if (!name->isEmpty())
                name->append('.');
            name->append(reinterpret_cast<const char*>(m_data + at + 1), b);
            at += 1 + b;
        }
    }

private:
    const unsigned char* m_data;
    int m_size;
};

// The answer to our question in a reply that carries our ID: the address,
// kDirectoryQueryFailed for a refusal, an empty answer, a malformed reply or
// an answer naming the bare domain. std::nullopt when the datagram is not a
// reply to our question (wrong ID or not a reply at all): it is ignored.
std::optional<DWORD> ReadReply(const unsigned char* data, int size, quint16 id, const QByteArray& questionName,
                               const QByteArray& domain)
{
    const ReplyReader reader(data, size);
    quint16 replyId = 0;
    quint16 flags = 0;
    // A datagram with another ID, or with the response bit clear, gives nullopt. The caller then
    // keeps waiting rather than failing.
    if (!reader.Word(0, &replyId) || !reader.Word(2, &flags) || replyId != id || !(flags & 0x8000))
        return std::nullopt;

    quint16 questions = 0;
    quint16 answers = 0;
    if (!reader.Word(4, &questions) || !reader.Word(6, &answers) || size < 12)
        return kDirectoryQueryFailed;
    // The low four flag bits are the response code, and any non-zero code counts as failure. So
    // does an echo that does not carry exactly one question.
    if ((flags & 0x000F) != 0 || questions != 1)
        return kDirectoryQueryFailed;

    int pos = 12;
    QByteArray name;
    quint16 type = 0;
    quint16 klass = 0;
    // The echoed question must match ours in name, type and class; the reply's name is compared in
    // lower case.
    if (!reader.Name(&pos, &name) || name.toLower() != questionName || !reader.Word(pos, &type)
        || !reader.Word(pos + 2, &klass) || type != kTypeA || klass != kClassIn)
        return kDirectoryQueryFailed;
    pos += 4;

    for (int i = 0; i < answers; ++i) {
        quint16 rdLength = 0;
        if (!reader.Name(&pos, &name) || !reader.Word(pos, &type) || !reader.Word(pos + 2, &klass)
            || !reader.Word(pos + 8, &rdLength))
            return kDirectoryQueryFailed;
        // Skips type, class, the 4-byte TTL and the data length (2 + 2 + 4 + 2 = 10 bytes); the
        // length itself was read at pos + 8.
        pos += 10;
        if (pos + rdLength > size)
            return kDirectoryQueryFailed;
        if (type == kTypeA && klass == kClassIn) {
            // An A record that names the bare domain itself is not taken as a DVR's address, and
            // neither is one whose data is not 4 bytes.
            if (rdLength != 4 || name.toLower() == domain)
                return kDirectoryQueryFailed;
            return (DWORD(data[pos]) << 24) | (DWORD(data[pos + 1]) << 16) | (DWORD(data[pos + 2]) << 8) | data[pos + 3];
        }
        pos += rdLength;  // an alias or another record before the address
    }
    return kDirectoryQueryFailed;
}

class UdpSocket {
public:
    // The socket is non-blocking so the receive loop can drain every queued datagram and leave
    // when recvfrom fails on an empty queue. Close-on-exec keeps the descriptor out of child
    // processes.
    UdpSocket() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~UdpSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

DvrDirectorySettings LoadDvrDirectorySettings()
{
    const CProfile profile;
    const QString section = QStringLiteral("Directory");
    DvrDirectorySettings settings;
    settings.domain = profile.GetProfileString(section, QStringLiteral("Domain")).trimmed();
    settings.server = profile.GetProfileString(section, QStringLiteral("Server")).trimmed();
    const int port = profile.GetProfileInt(section, QStringLiteral("Port"), 53);
    // A stored port outside 1-65535 falls back to 53.
    settings.port = port > 0 && port <= 0xFFFF ? static_cast<quint16>(port) : 53;
    return settings;
}

DWORD QueryDvrDirectory(DWORD value, const DvrDirectorySettings& settings)
{
    DWORD server = 0;
    const QString domain = NormalizedDomain(settings.domain);
    // The value must fit six hex digits (24 bits). The server must be a strict dotted address,
    // never a host name, since it is not looked up.
    if (value > 0xFFFFFF || domain.isEmpty() || !IsDigitsAndDots(settings.server)
        || ParseDotted(settings.server, &server) != Dotted::Valid || settings.port == 0)
        return kDirectoryQueryFailed;

    const QByteArray domainBytes = domain.toLatin1();
    // For example, value 0x0A1B2C with domain "dvr.example.net" gives "0a1b2c.dvr.example.net".
    // Padding turns 0xAB into "0000ab".
    const QByteArray questionName = QByteArray::number(value, 16).rightJustified(6, '0') + '.' + domainBytes;
    // A fresh random ID per query lets ReadReply pass over datagrams that answer some other
    // question.
    const quint16 id = static_cast<quint16>(QRandomGenerator::system()->bounded(0x10000));
    const QByteArray question = BuildQuestion(id, questionName);
    if (question.isEmpty())
        return kDirectoryQueryFailed;

    const UdpSocket socket;
    if (socket.fd() < 0)
        return kDirectoryQueryFailed;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(settings.port);
    to.sin_addr.s_addr = htonl(server);

    unsigned char reply[kMaxReplyBytes];
    for (int attempt = 0; attempt < settings.tries; ++attempt) {
        if (::sendto(socket.fd(), question.constData(), static_cast<size_t>(question.size()), 0,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to) != question.size())
            continue;
        QElapsedTimer waited;
        waited.start();
        // The time left is recomputed from the elapsed time, so interrupted polls and ignored
        // datagrams never stretch one attempt beyond tryWaitMs.
        for (qint64 left = settings.tryWaitMs; left > 0; left = settings.tryWaitMs - waited.elapsed()) {
            pollfd pfd{socket.fd(), POLLIN, 0};
            const int ready = ::poll(&pfd, 1, static_cast<int>(left));
            // EINTR only retries with the remaining time. Any other poll error ends the whole
            // query.
            if (ready < 0 && errno != EINTR)
                return kDirectoryQueryFailed;
            if (ready <= 0)
                continue;
            for (;;) {
                sockaddr_in from{};
                socklen_t fromSize = sizeof from;
                const ssize_t got = ::recvfrom(socket.fd(), reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
                // recvfrom fails once the queue is empty, and control returns to poll for the rest
                // of the wait.
                if (got < 0)
                    break;
                if (from.sin_family != AF_INET || from.sin_addr.s_addr != to.sin_addr.s_addr || from.sin_port != to.sin_port)
                    continue;
                if (const std::optional<DWORD> result = ReadReply(reply, static_cast<int>(got), id, questionName, domainBytes))
                    return *result;
            }
        }
    }
    return kDirectoryQueryFailed;
}

DWORD QueryDvrDirectory(DWORD value)
{
    return QueryDvrDirectory(value, LoadDvrDirectorySettings());
}

DWORD ResolveDvrAddress(const QString& text, const DvrDirectorySettings& settings)
{
    if (IsDigitsAndDots(text)) {
        DWORD address = 0;
        switch (ParseDotted(text, &address)) {
        case Dotted::Valid:
            return address;
        case Dotted::LastPartTooLarge:
            return 0xFFFFFFFF;
        case Dotted::Malformed:
            return 0;
        }
    }

    // "0A1B2C.dvr.example.net" qualifies: it is longer than 7 characters, has a dot at index 6,
    // six hex digits of either case before it, and the rest equals the normalized domain.
    if (settings.IsConfigured() && text.size() > 7 && text[6] == u'.') {
        bool hex = true;
        for (int i = 0; i < 6; ++i)
            hex = hex && IsHexDigit(text[i]);
        if (hex && text.mid(7).toLower() == NormalizedDomain(settings.domain))
            return QueryDvrDirectory(text.left(6).toUInt(nullptr, 16), settings);
    }

    return LookUpHostName(text);
}

DWORD ResolveDvrAddress(const QString& text)
{
    return ResolveDvrAddress(text, LoadDvrDirectorySettings());
}

DWORD ResolveDvrAddressPumped(const QString& text, const DvrDirectorySettings& settings)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object, or off its thread, there is no event loop to keep running, so
    // the call simply blocks.
    if (!app || QThread::currentThread() != app->thread())
        return ResolveDvrAddress(text, settings);

    QEventLoop loop;
    std::atomic<bool> done{false};
    DWORD result = 0;
    // The worker refers to the caller's locals by reference; they stay alive because join comes
    // before return.
    std::thread worker([&] {
        result = ResolveDvrAddress(text, settings);
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The loop may also end early when the application quits; the worker
    // then still ends within the query's own time limit.
    if (!done)
        loop.exec();
    // join also makes the worker's write to result visible here before it is returned.
    worker.join();
    return result;
}

DWORD ResolveDvrAddressPumped(const QString& text)
{
    return ResolveDvrAddressPumped(text, LoadDvrDirectorySettings());
}
