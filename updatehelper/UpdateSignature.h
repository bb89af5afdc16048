// The detached Ed25519 signature of a downloaded program: 64 bytes over the
// whole file, checked against the publisher's public key (32 bytes, written
// as 64 hexadecimal digits or in base64). The client checks a download with
// it before anything runs, and the update helper checks it again before it
// installs the file.
#pragma once

#include <QByteArray>
#include <QString>

// The public key of a key text; empty when the text is not a key.
QByteArray ParseUpdatePublicKey(const QString& text);

// True when signature is the publisher's signature of data. Otherwise false
// with the reason in *error (when given).
bool VerifyUpdateSignature(const QByteArray& data, const QByteArray& signature, const QString& publicKeyText,
                           QString* error = nullptr);

// The same for a file and its signature file.
bool VerifyUpdateFile(const QString& path, const QString& signaturePath, const QString& publicKeyText,
                      QString* error = nullptr);
