// The directory lookup against a real DNS server: dnsmasq on a free UDP port
// of 127.0.0.1, started by the test.
#include "services/DvrAddressResolver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binds port 0 on loopback to learn a port the kernel thinks is free, then closes the socket. The
// port is only free at that moment. The function returns 0 if any step fails.
quint16 FreeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    quint16 port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), size) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

class DnsmasqDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These directories are searched because they may not be on the PATH of the test run.
        const QString program = QStandardPaths::findExecutable("dnsmasq", {"/usr/sbin", "/sbin", "/usr/bin"});
        if (program.isEmpty())
            GTEST_SKIP() << "dnsmasq is not installed (Debian package dnsmasq-base)";
        // A port found free may be taken before dnsmasq binds it: try a few.
        for (int attempt = 0; attempt < 3 && !m_started; ++attempt) {
            m_port = FreeUdpPort();
            ASSERT_NE(m_port, 0);
            m_process.setProgram(program);
            // A config file of /dev/null, no resolv file and no hosts file leave dnsmasq with no
            // upstream servers and no other records, so only the records listed here can answer.
            // Logging to "-" writes to stderr, which is merged into the output that is read below.
            m_process.setArguments({"--no-daemon", "--conf-file=/dev/null", QString("--port=%1").arg(m_port),
                                    "--listen-address=127.0.0.1", "--bind-interfaces", "--no-resolv", "--no-hosts",
                                    "--log-facility=-",
                                    "--host-record=00a1b2.dvr.test,10.1.2.3",
                                    "--address=/abcdef.dvr.test/10.4.5.6",
                                    // An unknown unit answered with the domain's own record.
                                    "--host-record=dvr.test,10.9.9.9", "--cname=0badee.dvr.test,dvr.test"});
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            m_process.start();
            ASSERT_TRUE(m_process.waitForStarted(5000)) << m_process.errorString().toStdString();
            QElapsedTimer timer;
            timer.start();
            // Waits up to 5 s for the "started" line in the log, stopping early if the process
            // exits, for example because the port was taken.
            while (m_process.state() == QProcess::Running && !m_output.contains("started") && timer.elapsed() < 5000) {
                m_process.waitForReadyRead(100);
                m_output += m_process.readAll();
            }
            m_started = m_process.state() == QProcess::Running && m_output.contains("started");
            // A failed attempt is killed before the next try, so the QProcess object can be
            // started again.
            if (!m_started)
                StopServer();
        }
        ASSERT_TRUE(m_started) << "dnsmasq did not start: " << m_output.toStdString();
    }

    void TearDown() override { StopServer(); }

    // Kills the server and waits for it, but only while it is still running. This is safe to call
    // twice.
    void StopServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    DvrDirectorySettings Settings() const
    {
        DvrDirectorySettings s;
        s.domain = "dvr.test";
        s.server = "127.0.0.1";
        s.port = m_port;
        s.tries = 4;
        // Four tries of 500 ms each give about two seconds for a lost datagram before a lookup
        // fails.
        s.tryWaitMs = 500;
        return s;
    }

    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
    bool m_started = false;
};

}  // namespace

TEST_F(DnsmasqDirectory, AddressTable)
{
    struct Case {
        const char* text;
        DWORD expected;
    };
    const Case cases[] = {
        {"192.168.0.10", 0xC0A8000A},
        {"192.168.0", 0},
        {"192.168.0.10.5", 0},
        {"300.1.1.1", 0},
        {"00a1b2.dvr.test", 0x0A010203},  // the first label keeps its zeros
        {"00A1B2.DVR.TEST", 0x0A010203},
        {"abcdef.dvr.test", 0x0A040506},
        {"0badee.dvr.test", kDirectoryQueryFailed},  // the reply names the bare domain
        {"c0ffee.dvr.test", kDirectoryQueryFailed},  // unknown to the directory
        {"00a1b2.other.invalid", 0},                 // another domain: the system lookup
        {"localhost", 0x7F000001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveDvrAddress(c.text, Settings()), c.expected) << c.text;
    // The same address comes from QueryDvrDirectory with the number, whose zeros are kept as
    // "00a1b2".
    EXPECT_EQ(QueryDvrDirectory(0x00a1b2, Settings()), 0x0A010203u);
    EXPECT_EQ(ResolveDvrAddressPumped("abcdef.dvr.test", Settings()), 0x0A040506u);
}
