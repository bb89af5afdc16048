// The settings of the live update, in the profile's section "Update":
//   Server     the update server, "http://host[:port]" or "host[:port]";
//              empty (the default): no check and no request is ever made.
//   PublicKey  the publisher's Ed25519 public key that every downloaded
//              program must be signed with; empty: nothing is installed.
// Shared by the client and the update helper.
#pragma once

#include <QString>
#include <QUrl>

struct UpdateSettings {
    QString server;
    QString publicKey;

    // The server as a URL without a path; invalid when no server is set or
    // the text is not a plain HTTP address.
    QUrl ServerUrl() const;
};

UpdateSettings LoadUpdateSettings();

// The public key the update helper checks a download against, read from the
// profile the client wrote. False, with the reason and the profile's path in
// *error, when the profile is missing, cannot be read or holds no key.
bool LoadUpdatePublicKey(QString* key, QString* error);

// The exact command line the update helper acts on.
constexpr const char* kUpdateMarker = "*KUV UPDATE*";
// In the client's Update folder: the downloaded program and its signature.
constexpr const char* kDownloadFileName = "KUV.exe";
constexpr const char* kSignatureFileName = "KUV.exe.sig";
// The installed client program in the update helper's own folder.
constexpr const char* kProgramFileName = "kuv";
// The update helper program, next to the client program.
constexpr const char* kHelperFileName = "kuv-update";
// Where the update helper tells why an update was not installed (Update folder).
constexpr const char* kHelperReportFileName = "update.log";
