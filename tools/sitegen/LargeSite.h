// Builds the data folder of a large installation: many DVRs in groups with
// their cameras, some of them assigned to the administrator, a long event
// list and a long operation log. Used by the timing tools and by hand
// (kuv-sitegen) to try the client at the size real sites reach.
#pragma once

#include <QString>

// The loopback port of the DVRs of a large site that never answer. The
// timing tools hold it with HoldSilentDvrPort, a listener that takes no
// connection, so their connections wait as they would for a DVR that is
// switched off; without it they are refused at once.
constexpr int kSilentDvrPort = 2799;

struct LargeSiteOptions {
    int dvrs = 500;             // DVRs registered
    int groups = 20;            // groups they are spread over
    int cameras = 16;           // cameras per DVR
    int assigned = 100;         // DVRs assigned to the administrator (the first ones)
    long events = 500000;       // rows of the event list
    long logRows = 1000000;     // rows of the operation log
    int freeMegabytes = 0;      // free space left in the event and log files (rows written, then deleted)
    int simulatorPort = 0;      // > 0: the first assigned DVR is a simulator on 127.0.0.1 at this port
    int refusing = 50;          // assigned DVRs after it that refuse (a closed loopback port)
    int silentPort = kSilentDvrPort;  // the other DVRs: 127.0.0.1 at this port, where nothing answers
    bool autoLogin = false;     // the administrator is logged in automatically at start
};

// Holds port on 127.0.0.1 with a listener that never takes a connection, for
// the timing tools' runs. Returns the socket (close it at the end), or -1
// with a note on stderr when the port cannot be had.
int HoldSilentDvrPort(int port = kSilentDvrPort);

// Writes the three databases into folder (created when missing; the files
// must not exist yet). The database password is DatabasePassword(); the
// administrator gets the default administrator password. Returns false with
// a reason in error when something cannot be written.
bool BuildLargeSite(const QString& folder, const LargeSiteOptions& options, QString* error);

// The installation to time: folder when given, else one of the default size
// built now into scratch. Empty (the reason printed) when it cannot be built.
QString LargeSiteForTiming(const QString& folder, const QString& scratch);

// Copies an installation's database files into another data folder.
bool CopyLargeSite(const QString& from, const QString& to);
