/*
 * Holds at most one inhibition cookie from the desktop's screen-saver service on the session bus.
 * Inhibit releases any earlier cookie, calls the service and stores the new cookie. Release and
 * the destructor give it back.
 */
#include "platform/CScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {
constexpr int kCallTimeoutMs = 2000;
}  // namespace

CScreenSaverInhibitor::~CScreenSaverInhibitor()
{
    Release();
}

bool CScreenSaverInhibitor::Inhibit(const QString& application, const QString& reason)
{
    // Releasing first means a second Inhibit returns the earlier cookie instead of losing it.
    Release();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Checking that the service is registered makes a missing service fail at once, without
    // waiting out the timeout.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(QString::fromLatin1(kService)))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Inhibit"));
    call << application << reason;
    // Blocks the calling thread for up to kCallTimeoutMs (2 s).
    const QDBusReply<unsigned> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid())
        return false;
    m_cookie = reply.value();
    m_active = true;
    return true;
}

void CScreenSaverInhibitor::Release()
{
    if (!m_active)
        return;
    // The object becomes inactive before the call, so it stays inactive even with no bus or a
    // failed call; the cookie is not retried.
    m_active = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("UnInhibit"));
    call << m_cookie;
    bus.call(call, QDBus::Block, kCallTimeoutMs);
}
