// Runs against a private session bus with a stand-in screen-saver service.
#include "platform/CScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

// Fake service that counts Inhibit calls and records the last released cookie; ExportAllSlots
// below publishes its public slots as D-Bus methods.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Atomic because the slots run on serviceThread while the test thread reads these counters.
    std::atomic<int> inhibits{0};
    std::atomic<unsigned> released{0};

public slots:
    uint Inhibit(const QString& application, const QString&)
    {
        ++inhibits;
        // Gives "ZELMO" the cookie 77 and any other application 1, so the check on release shows
        // the inhibitor handed back the cookie it was given.
        return application == "ZELMO" ? 77u : 1u;
    }
    void UnInhibit(uint cookie) { released = cookie; }
};

TEST(CScreenSaverInhibitor, InhibitsAndReleasesThroughTheSessionBus)
{
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess daemon;
    // --print-address writes the bus address as the first line of output, and --nofork keeps the
    // daemon a child process so kill() ends it.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    const QByteArray address = daemon.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    // Session-bus connections made after this point go to the private daemon, not to the desktop
    // session.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    {
        // Without the service nothing is inhibited and nothing fails.
        CScreenSaverInhibitor none;
        EXPECT_FALSE(none.Inhibit("ZELMO", "monitoring"));
    }

    // The fake gets an event loop of its own, so its slots run off the test thread that makes the
    // calls.
    QThread serviceThread;
    serviceThread.start();
    auto* fake = new FakeScreenSaver;
    fake->moveToThread(&serviceThread);
    // A second, named connection to the same bus is the service's side; it is dropped by that name
    // during teardown.
    QDBusConnection service = QDBusConnection::connectToBus(QString::fromLatin1(address), "fake-service");
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerObject("/org/freedesktop/ScreenSaver", fake, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));

    {
        // Scoped so the destructor runs before the release check below.
        CScreenSaverInhibitor inhibitor;
        EXPECT_TRUE(inhibitor.Inhibit("ZELMO", "monitoring"));
        EXPECT_TRUE(inhibitor.IsActive());
        EXPECT_EQ(fake->inhibits.load(), 1);
    }  // released on destruction with the service's cookie
    EXPECT_EQ(fake->released.load(), 77u);

    // Teardown order: drop the name and connection, stop the thread, and delete the fake only once
    // its thread has ended.
    service.unregisterService("org.freedesktop.ScreenSaver");
    QDBusConnection::disconnectFromBus("fake-service");
    serviceThread.quit();
    serviceThread.wait();
    delete fake;
    daemon.kill();
    daemon.waitForFinished();
}

#include "CScreenSaverInhibitorTest.moc"
