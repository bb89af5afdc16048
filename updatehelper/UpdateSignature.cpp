/*
 * Checks a detached Ed25519 signature with OpenSSL. VerifyUpdateFile reads both files and passes
 * them to VerifyUpdateSignature, which parses the key text, checks the signature's size and lets
 * EVP_DigestVerify decide. Every failure returns false, with a reason in *error when one is given.
 */
#include "updatehelper/UpdateSignature.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {
constexpr int kKeyBytes = 32;
constexpr int kSignatureBytes = 64;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool ReadWholeFile(const QString& path, QByteArray* data, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    *data = file.readAll();
    // The error is checked after readAll as well, since reading can fail after the open succeeded.
    if (file.error() != QFileDevice::NoError) {
        SetError(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
}  // namespace

QByteArray ParseUpdatePublicKey(const QString& text)
{
    // Characters outside Latin-1 become '?', which neither hex nor base64 accepts.
    const QByteArray bytes = text.trimmed().toLatin1();
    QByteArray key;
    // Exactly 64 characters are tried as hex first; 32 bytes in base64 take 44 characters, so the
    // two forms cannot clash.
    if (bytes.size() == 2 * kKeyBytes) {
        key = QByteArray::fromHex(bytes);
        // fromHex skips what is not a digit: count what came out.
        if (key.size() == kKeyBytes && key.toHex().compare(bytes.toLower()) == 0)
            return key;
    }
    // Invalid base64 characters abort decoding instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == kKeyBytes)
        return decoded.decoded;
    return {};
}

bool VerifyUpdateSignature(const QByteArray& data, const QByteArray& signature, const QString& publicKeyText,
                           QString* error)
{
    if (publicKeyText.trimmed().isEmpty()) {
        SetError(error, QStringLiteral("No public key for updates is set"));
        return false;
    }
    const QByteArray key = ParseUpdatePublicKey(publicKeyText);
    if (key.isEmpty()) {
        SetError(error, QStringLiteral("The public key for updates is not a valid Ed25519 key"));
        return false;
    }
    if (signature.size() != kSignatureBytes) {
        SetError(error, QStringLiteral("The signature has %1 bytes instead of %2").arg(signature.size()).arg(kSignatureBytes));
        return false;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                    std::size_t(key.size())),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes internally, so no digest is passed and the one-shot EVP_DigestVerify is used
    // instead of update and final calls.
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        SetError(error, QStringLiteral("The signature cannot be checked"));
        return false;
    }
    const int verdict = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                         std::size_t(signature.size()),
                                         reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()));
    // Zero means a mismatch and a negative value an error; both refuse the file.
    if (verdict != 1) {
        SetError(error, QStringLiteral("The signature does not match the publisher's key"));
        return false;
    }
    return true;
}

bool VerifyUpdateFile(const QString& path, const QString& signaturePath, const QString& publicKeyText, QString* error)
{
    QByteArray data;
    QByteArray signature;
    // Short-circuit: when the program cannot be read, the signature file is not opened, so *error
    // holds the first failure.
    if (!ReadWholeFile(path, &data, error) || !ReadWholeFile(signaturePath, &signature, error))
        return false;
    return VerifyUpdateSignature(data, signature, publicKeyText, error);
}
