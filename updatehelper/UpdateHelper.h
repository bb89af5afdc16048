// The update helper: started by the client in its Update folder with the
// marker argument after the client downloaded a new program there and
// closed. It checks the download's signature again, waits until the
// client has ended, installs the download over the client program in its
// own folder and starts that program again. It has no window.
#pragma once

#include <QString>

struct UpdateHelperOptions {
    int attempts = 100;      // of waiting for the client and of installing
    int retryDelayMs = 100;
};

// The helper's whole work. args: the arguments after the program name;
// anything but the one marker argument does nothing. ownFolder: the folder
// the helper runs from (the client program's folder); the current folder is
// the Update folder. Returns the process exit code, 0 in every case.
int UpdateHelperMain(const QStringList& args, const QString& ownFolder, const UpdateHelperOptions& options = {});

// Installs source over target: a temporary file next to target is written
// and renamed over it, executable like the file it replaces (or rwxr-xr-x).
// On failure target is as it was, and *error tells why.
bool InstallProgramFile(const QString& source, const QString& target, QString* error);
