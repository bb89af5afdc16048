// Keeps the desktop's screen saver and power saving from starting while the
// client runs, through the desktop's inhibit service on the session bus.
// Without a session bus or such a service it does nothing.
#pragma once

#include <QString>

class CScreenSaverInhibitor {
public:
    CScreenSaverInhibitor() = default;
    ~CScreenSaverInhibitor();  // releases the inhibition
    CScreenSaverInhibitor(const CScreenSaverInhibitor&) = delete;
    CScreenSaverInhibitor& operator=(const CScreenSaverInhibitor&) = delete;

    // Asks the service; true when it granted the inhibition.
    bool Inhibit(const QString& application, const QString& reason);
    void Release();
    bool IsActive() const { return m_active; }

    static constexpr const char* kService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

private:
    bool m_active = false;
    unsigned m_cookie = 0;
};
