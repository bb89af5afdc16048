/*
 * Tests the DVR address resolver against a scripted UDP peer on 127.0.0.1. ScriptedDnsPeer binds
 * two loopback sockets and runs a worker thread that polls the first one. The thread records each
 * question under a mutex, then sends the script's datagrams back to the asker, sleeping first
 * where a datagram asks for it, and sending from the second socket where a datagram asks for that.
 * The free helper functions build big-endian DNS replies that echo the question and use
 * compression pointers into its name. The tests cover strict dotted addresses, which names reach
 * the directory, the question's wire form, rejected or ignored replies, retries, the pumped
 * variant and the settings profile.
 */
#include "services/DvrAddressResolver.h"

#include "TestUtil.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// A DNS server on 127.0.0.1 that answers each question with whatever its
// script returns: good, late, foreign or malformed datagrams.
class ScriptedDnsPeer {
public:
    // One datagram of a reply. The peer thread sends a list in order and sleeps before each
    // delayed entry, so every delay adds to the wait for all datagrams that follow it.
    struct Datagram {
        QByteArray data;
        bool fromOtherPort = false;  // sent from a second socket of the peer
        int delayMs = 0;
    };
    using Script = std::function<QList<Datagram>(const QByteArray& question)>;

    // Both sockets are bound before the thread starts, so Run always sees a set descriptor. The
    // second socket's port is thrown away: it only has to differ from m_port, so that replies sent
    // from it come from a port the resolver never asked.
    explicit ScriptedDnsPeer(Script script) : m_script(std::move(script))
    {
        m_fd = Bind(&m_port);
        quint16 unused = 0;
        m_otherFd = Bind(&unused);
        m_thread = std::thread([this] { Run(); });
    }

    // Run looks at m_stop at least every 20 ms, so the join waits about that long plus any script
    // sleep in progress. The sockets are closed only after the join, so the thread never uses a
    // closed descriptor.
    ~ScriptedDnsPeer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
        ::close(m_otherFd);
    }

    // Returns a copy taken under the lock, because Run appends from the peer thread while the test
    // reads.
    QList<QByteArray> Questions() const
    {
        std::lock_guard lock(m_mutex);
        return m_questions;
    }

    // The wait ends as soon as the answer comes, so a long one costs the
    // tests that are answered nothing; a short one would let a busy
    // machine's late answer count as a lost question and ask again.
    DvrDirectorySettings Settings(int tries = 2, int tryWaitMs = 5000) const
    {
        DvrDirectorySettings s;
        s.domain = "dvr.test";
        s.server = "127.0.0.1";
        s.port = m_port;
        s.tries = tries;
        s.tryWaitMs = tryWaitMs;
        return s;
    }

private:
    // Binding port 0 lets the kernel pick a free port, and getsockname reads that port back. A
    // failure is recorded with ADD_FAILURE, which does not end the test.
    static int Bind(quint16* port)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), size) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
            ADD_FAILURE() << "cannot bind a UDP socket on 127.0.0.1";
        *port = ntohs(addr.sin_port);
        return fd;
    }

    // The 20 ms poll timeout keeps the loop rechecking m_stop. Only m_fd is read: whatever arrives
    // at the second socket is never read.
    void Run()
    {
        while (!m_stop) {
            pollfd pfd{m_fd, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0)
                continue;
            char buffer[512];
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            // Anything past 512 bytes of a datagram is cut off by recvfrom.
            const ssize_t got = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (got <= 0)
                continue;
            const QByteArray question(buffer, static_cast<int>(got));
            {
                // The question is recorded before the script runs, so unanswered questions are
                // counted too.
                std::lock_guard lock(m_mutex);
                m_questions << question;
            }
            // Each datagram goes back to the address the question came from, whichever socket
            // sends it.
            for (const Datagram& d : m_script(question)) {
                if (d.delayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(d.delayMs));
                ::sendto(d.fromOtherPort ? m_otherFd : m_fd, d.data.constData(), static_cast<size_t>(d.data.size()), 0,
                         reinterpret_cast<sockaddr*>(&from), fromSize);
            }
        }
    }

    Script m_script;
    int m_fd = -1;
    int m_otherFd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_questions;
};

// Two bytes, high byte first: Word(0x8180) gives 0x81 0x80.
QByteArray Word(quint16 v)
{
    QByteArray out;
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v & 0xFF));
    return out;
}

// The top two bits set mark a compression pointer: Pointer(12) gives 0xC0 0x0C, and Pointer(500)
// gives 0xC1 0xF4.
QByteArray Pointer(int offset)
{
    return Word(static_cast<quint16>(0xC000 | offset));
}

// A resource record; rdata of an address is its four bytes.
QByteArray Record(const QByteArray& name, quint16 type, quint16 klass, const QByteArray& rdata)
{
    // Owner name, type, class, a TTL of 60 seconds, the data length taken from rdata, then rdata
    // itself.
    return name + Word(type) + Word(klass) + QByteArray("\0\0\0\x3c", 4) + Word(static_cast<quint16>(rdata.size())) + rdata;
}

// Bytes in network order, so Address(10, 1, 2, 3) is expected back as 0x0A010203.
QByteArray Address(int a, int b, int c, int d)
{
    QByteArray out;
    for (int v : {a, b, c, d})
        out.append(static_cast<char>(v));
    return out;
}

// A reply echoing the question with the given answers.
QByteArray Reply(const QByteArray& question, const QList<QByteArray>& answers, quint16 flags = 0x8180, int idDelta = 0)
{
    // The reply ID is the question's ID plus idDelta, wrapping at 65536. A non-zero idDelta gives
    // a reply that carries someone else's ID.
    const quint16 id = static_cast<quint16>(((static_cast<unsigned char>(question[0]) << 8) | static_cast<unsigned char>(question[1])) + idDelta);
    // The header holds the ID, the flags, one question, the answer count, and no authority or
    // additional records. 0x8180 sets the reply bit with no error, and 0x8183 carries a name
    // error.
    QByteArray out = Word(id) + Word(flags) + Word(1) + Word(static_cast<quint16>(answers.size())) + Word(0) + Word(0);
    // The question section is copied from byte 12 on. The first answer therefore starts at the
    // question's own length.
    out += question.mid(12);
    for (const QByteArray& a : answers)
        out += a;
    return out;
}

// In every question for "xxxxxx.dvr.test" the name starts at offset 12 and
// the bare domain at offset 19.
constexpr int kQuestionName = 12;
// The header is 12 bytes and the first label, a length byte plus six digits, is 7 bytes, so the
// name begins at 12 and "dvr" at 12 + 7 = 19.
constexpr int kBareDomain = 19;

}  // namespace

TEST(ResolveDvrAddress, DottedAddressesAreStrict)
{
    struct Case {
        const char* text;
        DWORD expected;
    };
    const Case cases[] = {
        {"192.168.0.10", 0xC0A8000A},
        {"0.0.0.0", 0},
        {"255.255.255.254", 0xFFFFFFFE},
        {"010.001.0.9", 0x0A010009},  // leading zeros stay decimal
        {"192.168.0", 0},
        {"192.168.0.10.5", 0},
        {"192.168.0.10.", 0},
        {"300.1.1.1", 0},
        {"1.256.1.1", 0},
        {"1..2.3", 0},
        {".1.2.3", 0},
        {"1.2.3.", 0},
        {"", 0},
        {"1.2.3.300", 0xFFFFFFFF},  // a last part above 255 reads as "no address"
        {"1.2.3.99999999999999999999", 0xFFFFFFFF},
    };
    // Each failure is reported with the text that caused it.
    for (const Case& c : cases)
        EXPECT_EQ(ResolveDvrAddress(c.text, DvrDirectorySettings{}), c.expected) << c.text;
}

TEST(ResolveDvrAddress, NamesOutsideTheDirectoryTakeTheSystemLookup)
{
    ScriptedDnsPeer peer([](const QByteArray& q) { return QList<ScriptedDnsPeer::Datagram>{{Reply(q, {Record(Pointer(kQuestionName), 1, 1, Address(10, 1, 2, 3))})}}; });
    const DvrDirectorySettings settings = peer.Settings();

    EXPECT_EQ(ResolveDvrAddress("localhost", settings), 0x7F000001u);
    // Six hex digits, but another domain, a seventh hex digit or no dot.
    EXPECT_EQ(ResolveDvrAddress("abcdef.other.invalid", settings), 0u);
    EXPECT_EQ(ResolveDvrAddress("abcdef0.dvr.test", settings), 0u);
    EXPECT_EQ(ResolveDvrAddress("abcdefxdvr.test", settings), 0u);
    EXPECT_EQ(ResolveDvrAddress("abcdef.dvr.test.invalid", settings), 0u);
    // No directory set up: directory names are ordinary host names.
    DvrDirectorySettings noDomain = settings;
    noDomain.domain.clear();
    EXPECT_EQ(ResolveDvrAddress("abcdef.dvr.test", noDomain), 0u);
    DvrDirectorySettings noServer = settings;
    noServer.server.clear();
    EXPECT_EQ(ResolveDvrAddress("abcdef.dvr.test", noServer), 0u);
    // None of the names above sent a question to the peer.
    EXPECT_TRUE(peer.Questions().isEmpty());

    // The same name with the directory's domain, in any case, asks it.
    EXPECT_EQ(ResolveDvrAddress("ABCDEF.DVR.Test", settings), 0x0A010203u);
    EXPECT_EQ(peer.Questions().size(), 1);
}

TEST(QueryDvrDirectory, AsksOneAQuestionWithTheSixDigitsAndARandomId)
{
    ScriptedDnsPeer peer([](const QByteArray& q) { return QList<ScriptedDnsPeer::Datagram>{{Reply(q, {Record(Pointer(kQuestionName), 1, 1, Address(10, 1, 2, 3))})}}; });
    DvrDirectorySettings settings = peer.Settings();
    settings.domain = "DVR.test.";  // case and a trailing dot do not matter

    // Four lookups of the same name, so their IDs can be compared.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ResolveDvrAddress("00A1b2.dvr.test", settings), 0x0A010203u);
    const QList<QByteArray> questions = peer.Questions();
    ASSERT_EQ(questions.size(), 4);
    // After the ID come zero flags, one question and zero other counts. Then come the name, with
    // the digits and the domain in lower case and no trailing dot, the root byte, type 1 (an
    // address) and class 1.
    const QByteArray expected = QByteArray("\0\0\0\x01\0\0\0\0\0\0", 10) + "\x06" "00a1b2" "\x03" "dvr" "\x04" "test" + QByteArray("\0\0\x01\0\x01", 5);
    bool idsDiffer = false;
    for (const QByteArray& q : questions) {
        EXPECT_EQ(q.mid(2), expected);
        // With random IDs, four equal IDs in a row would be very unlikely.
        idsDiffer = idsDiffer || q.left(2) != questions[0].left(2);
    }
    EXPECT_TRUE(idsDiffer);

    // The number is written as six hex digits, so 1 becomes "000001".
    EXPECT_EQ(QueryDvrDirectory(0x000001, settings), 0x0A010203u);
    EXPECT_EQ(peer.Questions().last().mid(12, 7), QByteArray("\x06" "000001"));
    // Values that do not fit six digits and unusable settings ask nothing.
    const int asked = peer.Questions().size();
    // 0x1000000 needs seven hex digits.
    EXPECT_EQ(QueryDvrDirectory(0x1000000, settings), kDirectoryQueryFailed);
    // An empty domain, an empty label, a space, and a last label of 70 characters, longer than a
    // DNS label may be.
    for (const char* domain : {"", "dvr..test", "dvr test", "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.x.y.z.0123456789012345678901234567890123456789012345678901234567890123456789"}) {
        DvrDirectorySettings bad = settings;
        bad.domain = domain;
        EXPECT_EQ(QueryDvrDirectory(0xABCDEF, bad), kDirectoryQueryFailed) << domain;
    }
    // An empty server, a host name rather than a dotted address, three parts, and a part above
    // 255.
    for (const char* server : {"", "dns.invalid", "127.0.0", "127.0.0.300"}) {
        DvrDirectorySettings bad = settings;
        bad.server = server;
        EXPECT_EQ(QueryDvrDirectory(0xABCDEF, bad), kDirectoryQueryFailed) << server;
    }
    EXPECT_EQ(peer.Questions().size(), asked);
}

TEST(QueryDvrDirectory, UnusableRepliesGiveNoAddressAndForeignOnesAreIgnored)
{
    using Datagram = ScriptedDnsPeer::Datagram;
    using Builder = std::function<QList<Datagram>(const QByteArray&)>;
    const QByteArray good = Address(10, 7, 7, 7);
    const auto goodReply = [good](const QByteArray& q) { return Reply(q, {Record(Pointer(kQuestionName), 1, 1, good)}); };
    // Reply echoes the whole question, so the first answer begins at the question's length, and a
    // pointer to that offset points at the record's own name.
    const auto answerOffset = [](const QByteArray& q) { return static_cast<int>(q.size()); };
    struct Case {
        const char* what;
        Builder reply;
        DWORD expected;
    };
    const Case cases[] = {
        {"plain answer", [&](const QByteArray& q) { return QList<Datagram>{{goodReply(q)}}; }, 0x0A070707},
        {"alias record before the address",
         [&](const QByteArray& q) {
             // A type-5 alias from the question name to "cam" plus a pointer to "dvr.test", then
             // the address record owned by that alias name.
             return QList<Datagram>{{Reply(q, {Record(Pointer(kQuestionName), 5, 1, "\x03" "cam" + Pointer(kBareDomain)),
                                               Record("\x03" "cam" + Pointer(kBareDomain), 1, 1, good)})}};
         },
         0x0A070707},
        {"answer naming the bare domain",
         [&](const QByteArray& q) { return QList<Datagram>{{Reply(q, {Record(Pointer(kBareDomain), 1, 1, good)})}}; }, kDirectoryQueryFailed},
        {"pointer to itself",
         [&](const QByteArray& q) { return QList<Datagram>{{Reply(q, {Record(Pointer(answerOffset(q)), 1, 1, good)})}}; }, kDirectoryQueryFailed},
        {"label and pointer back to it",
         [&](const QByteArray& q) { return QList<Datagram>{{Reply(q, {Record("\x01x" + Pointer(answerOffset(q)), 1, 1, good)})}}; }, kDirectoryQueryFailed},
        {"pointer past the end",
         [&](const QByteArray& q) { return QList<Datagram>{{Reply(q, {Record(Pointer(500), 1, 1, good)})}}; }, kDirectoryQueryFailed},
        {"label running past the end",
         [&](const QByteArray& q) { return QList<Datagram>{{Reply(q, {QByteArray("\x3F" "abc")})}}; }, kDirectoryQueryFailed},
        {"reserved label type",
         [&](const QByteArray& q) { return QList<Datagram>{{Reply(q, {Record("\x41x" + Pointer(kBareDomain), 1, 1, good)})}}; }, kDirectoryQueryFailed},
        {"address cut short",
         [&](const QByteArray& q) { return QList<Datagram>{{goodReply(q).chopped(2)}}; }, kDirectoryQueryFailed},
        {"header cut short", [&](const QByteArray& q) { return QList<Datagram>{{goodReply(q).left(8)}}; }, kDirectoryQueryFailed},
        {"answer count beyond the records",
         [&](const QByteArray& q) {
             QByteArray r = goodReply(q);
             // Byte 7 is the low byte of the answer count. Chopping 16 bytes removes the only
             // record: a 2-byte pointer, 2 + 2 bytes of type and class, a 4-byte TTL, a 2-byte
             // length and 4 bytes of address.
             r[7] = 3;
             r.chop(16);
             return QList<Datagram>{{r}};
         },
         kDirectoryQueryFailed},
        {"text record only",
         [&](const QByteArray& q) { return QList<Datagram>{{Reply(q, {Record(Pointer(kQuestionName), 16, 1, "\x03" "abc")})}}; }, kDirectoryQueryFailed},
        {"address of another class",
         [&](const QByteArray& q) { return QList<Datagram>{{Reply(q, {Record(Pointer(kQuestionName), 1, 3, good)})}}; }, kDirectoryQueryFailed},
        {"address of six bytes",
         [&](const QByteArray& q) { return QList<Datagram>{{Reply(q, {Record(Pointer(kQuestionName), 1, 1, good + "xy")})}}; }, kDirectoryQueryFailed},
        {"no answer", [&](const QByteArray& q) { return QList<Datagram>{{Reply(q, {})}}; }, kDirectoryQueryFailed},
        {"name error with an answer",
         [&](const QByteArray& q) { return QList<Datagram>{{Reply(q, {Record(Pointer(kQuestionName), 1, 1, good)}, 0x8183)}}; }, kDirectoryQueryFailed},
        {"reply to another question",
         [&](const QByteArray& q) {
             QByteArray r = goodReply(q);
             // Byte 13 is the first character of the echoed name, '0' of "00a1b2". Changing it
             // makes the echoed question no longer match the one asked.
             r[13] = 'f';
             return QList<Datagram>{{r}};
         },
         kDirectoryQueryFailed},
        {"wrong ID, wrong port and no reply bit are ignored",
         [&](const QByteArray& q) {
             // Three datagrams that must be skipped come before the good one. The first has an ID
             // one higher, the second is sent from the peer's other port, and the third has byte 2
             // cleared, which drops the reply bit from the flags.
             const QByteArray bad = Reply(q, {Record(Pointer(kQuestionName), 1, 1, Address(6, 6, 6, 6))});
             QByteArray echo = bad;
             echo[2] = 0;
             return QList<Datagram>{{Reply(q, {Record(Pointer(kQuestionName), 1, 1, Address(6, 6, 6, 6))}, 0x8180, 1)},
                                    {bad, true},
                                    {echo},
                                    {goodReply(q)}};
         },
         0x0A070707},
    };
    for (const Case& c : cases) {
        // A fresh peer for each case, so each question count starts at zero.
        ScriptedDnsPeer peer(c.reply);
        // Every case is answered: a try may wait for as long as a busy
        // machine takes to answer, and the query ends at the answer.
        EXPECT_EQ(QueryDvrDirectory(0x00a1b2, peer.Settings(2, 5000)), c.expected) << c.what;
        // A reply that carries our ID from the server ends the query.
        EXPECT_EQ(peer.Questions().size(), 1) << c.what;
    }
}

TEST(QueryDvrDirectory, TriesAgainAndGivesUpAfterTheLastTry)
{
    // Silent, then answered only with foreign IDs: every try is used.
    for (const bool foreign : {false, true}) {
        // With foreign set, each question gets a reply whose ID is off by 7, which must not end
        // the query.
        ScriptedDnsPeer peer([foreign](const QByteArray& q) {
            QList<ScriptedDnsPeer::Datagram> out;
            if (foreign)
                out.append({Reply(q, {Record(Pointer(kQuestionName), 1, 1, Address(6, 6, 6, 6))}, 0x8180, 7)});
            return out;
        });
        // Four tries of 60 ms each.
        EXPECT_EQ(QueryDvrDirectory(0x123456, peer.Settings(4, 60)), kDirectoryQueryFailed);
        // The last question may still be on its way to the peer.
        EXPECT_TRUE(WaitUntil([&] { return peer.Questions().size() >= 4; }));
        // Exactly four questions: no try is made after the last one.
        EXPECT_EQ(peer.Questions().size(), 4);
    }

    // The third question gets an answer.
    std::atomic<int> asked{0};
    // The counter is atomic because the script runs on the peer thread.
    ScriptedDnsPeer peer([&asked](const QByteArray& q) {
        QList<ScriptedDnsPeer::Datagram> out;
        if (++asked == 3)
            out.append({Reply(q, {Record(Pointer(kQuestionName), 1, 1, Address(10, 0, 0, 3))})});
        return out;
    });
    EXPECT_EQ(QueryDvrDirectory(0x123456, peer.Settings(4, 60)), 0x0A000003u);
    // The third answer ends the query, so no fourth question is sent.
    EXPECT_EQ(peer.Questions().size(), 3);
}

TEST(ResolveDvrAddressPumped, KeepsTheUiThreadRunningWhileTheDirectoryAnswers)
{
    ScriptedDnsPeer peer([](const QByteArray& q) {
        // The answer comes 400 ms late, well inside the single 2000 ms try.
        return QList<ScriptedDnsPeer::Datagram>{{Reply(q, {Record(Pointer(kQuestionName), 1, 1, Address(10, 2, 2, 2))}), false, 400}};
    });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);
    EXPECT_EQ(ResolveDvrAddressPumped("a1b2c3.dvr.test", peer.Settings(1, 2000)), 0x0A020202u);
    // With a 20 ms timer, 400 ms would give about 20 ticks. At least 5 ticks shows the event loop
    // ran during the wait.
    EXPECT_GE(ticks, 5);

    // Off the UI thread it simply blocks and gives the same answer.
    DWORD fromWorker = 0;
    std::thread worker([&] { fromWorker = ResolveDvrAddressPumped("a1b2c3.dvr.test", peer.Settings(1, 2000)); });
    worker.join();
    EXPECT_EQ(fromWorker, 0x0A020202u);
}

TEST(LoadDvrDirectorySettings, ReadsTheProfileWithoutBuiltInDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // User-scope INI files now live in the empty temporary directory, so the first load sees no
    // profile and the user's real profile is left alone.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());

    DvrDirectorySettings s = LoadDvrDirectorySettings();
    EXPECT_TRUE(s.domain.isEmpty());
    EXPECT_TRUE(s.server.isEmpty());
    EXPECT_FALSE(s.IsConfigured());
    EXPECT_EQ(s.port, 53);
    EXPECT_EQ(s.tries, 4);
    EXPECT_EQ(s.tryWaitMs, 5100);

    {
        // The scope ends before the next load, so this QSettings object writes its values out when
        // it is destroyed. The values come back only if these names match the ones
        // LoadDvrDirectorySettings reads.
        QSettings ini(QSettings::IniFormat, QSettings::UserScope, "VELQUOR", "ZELMO");
        ini.setValue("Directory/Domain", "dvr.example.net");
        ini.setValue("Directory/Server", "192.0.2.53");
        ini.setValue("Directory/Port", 5353);
    }
    s = LoadDvrDirectorySettings();
    EXPECT_EQ(s.domain, "dvr.example.net");
    EXPECT_EQ(s.server, "192.0.2.53");
    EXPECT_EQ(s.port, 5353);
    EXPECT_TRUE(s.IsConfigured());
}
