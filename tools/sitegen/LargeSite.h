// Builds the data folder of a large installation: many DVRs in groups with
// their cameras, some of them assigned to the administrator, a long event
// list and a long operation log. Used by the timing tools and by hand
// (kuv-sitegen) to try the client at the size real sites reach.
#pragma once

#include <QString>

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
    bool autoLogin = false;     // the administrator is logged in automatically at start
};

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
