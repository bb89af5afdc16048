// Turns the address text of a DVR into an IPv4 address: a dotted address, a
// name in the dynamic-address directory (six hexadecimal MAC digits, a dot
// and the directory domain, asked of the directory's DNS server with our own
// DNS question), or any other host name (the system's lookup).
//
// Results are in host byte order: 0 for a text that is neither a valid dotted
// address nor a name that resolves, 0xFFFFFFFF when the directory gives no
// usable answer.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

constexpr DWORD kDirectoryQueryFailed = 0xFFFFFFFF;

// Where and how directory names are asked. Domain and server come from the
// profile and have no built-in values: while either is empty no name goes to
// the directory and every name takes the system's lookup.
struct DvrDirectorySettings {
    QString domain;       // DNS domain of the directory, e.g. "dvr.example.net"
    QString server;       // dotted IPv4 address of the directory's DNS server
    quint16 port = 53;
    int tries = 4;        // questions sent before giving up
    int tryWaitMs = 5100; // wait for a reply after each question

    bool IsConfigured() const { return !domain.isEmpty() && !server.isEmpty(); }
};

// Profile section "Directory", keys "Domain", "Server" and "Port".
DvrDirectorySettings LoadDvrDirectorySettings();

// Blocking forms, for worker threads: a directory name may take the whole
// wait (tries x tryWaitMs). The one-argument forms read the profile.
DWORD ResolveDvrAddress(const QString& text, const DvrDirectorySettings& settings);
DWORD ResolveDvrAddress(const QString& text);
DWORD QueryDvrDirectory(DWORD value, const DvrDirectorySettings& settings);
DWORD QueryDvrDirectory(DWORD value);

// For the UI thread: runs ResolveDvrAddress on a worker thread and keeps
// handling this thread's events (paints, input, timers, posted messages)
// until it is done, then returns its result. Called on any other thread it
// simply blocks.
DWORD ResolveDvrAddressPumped(const QString& text, const DvrDirectorySettings& settings);
DWORD ResolveDvrAddressPumped(const QString& text);
