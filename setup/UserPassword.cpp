/*
 * Keeps user passwords as salted PBKDF2-HMAC-SHA256 strings made of four '$'-separated fields:
 * scheme, iteration count, base64 salt and base64 hash. HashUserPassword and VerifyUserPassword
 * both go through Derive. Parse alone decides whether a stored value has that form.
 * UpgradeUserPasswords first widens USER_PWD in a session scoped to its own block, then rehashes
 * every value Parse rejects. The default administrator password is held behind a mutex and is
 * hashed only when InsertAdministrator writes the built-in user.
 */
#include "setup/UserPassword.h"

#include "db/DatabaseLayer.h"
#include "db/DatabaseSchema.h"
#include "db/DbTables.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <mutex>

namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Bounds of a stored iteration count: a damaged value neither makes the
// check free nor stalls the program.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;
constexpr int kManagerLevel = 1;

// Every read and write of g_adminPassword takes this lock.
std::mutex g_adminMutex;
QString g_adminPassword = QStringLiteral("73158264");

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char*>(out.data()));
    // PKCS5_PBKDF2_HMAC returns 1 on success; any other result gives an empty array, which every
    // caller treats as failure.
    return ok == 1 ? out : QByteArray();
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool Parse(const QString& stored, ParsedHash& parsed)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // The value needs exactly four fields with the scheme first; a password kept as typed, with no
    // '$', splits into one field and is rejected here.
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool ok = false;
    parsed.iterations = parts[1].toInt(&ok);
    // The count must parse and lie between 1000 and 10000000, so values such as 0 or 99999999 are
    // rejected before any hashing.
    if (!ok || parsed.iterations < kMinIterations || parsed.iterations > kMaxIterations)
        return false;
    const auto decode = [](const QString& text, QByteArray& out) {
        const QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        out = *r;
        return bool(r);
    };
    // Base64 errors abort decoding; the salt needs at least 8 bytes and the hash exactly 32, the
    // size Derive produces.
    return decode(parts[2], parsed.salt) && decode(parts[3], parsed.hash) && parsed.salt.size() >= 8 && parsed.hash.size() == kHashBytes;
}

}  // namespace

QString HashUserPassword(const QString& password)
{
    QByteArray salt(kSaltBytes, '\0');
    // A failed RAND_bytes gives an empty string instead of a hash over an unfilled salt.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return QString();
    const QByteArray hash = Derive(password, salt, kUserPasswordIterations);
    if (hash.isEmpty())
        return QString();
    // 16 salt bytes encode to 24 base64 characters and 32 hash bytes to 44, so with 100000
    // iterations the string is 13+1+6+1+24+1+44 = 90 characters, within the 128 of USER_PWD.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(kUserPasswordIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool IsUserPasswordHash(const QString& stored)
{
    ParsedHash parsed;
    return Parse(stored, parsed);
}

bool VerifyUserPassword(const QString& stored, const QString& typed)
{
    ParsedHash parsed;
    if (!Parse(stored, parsed))
        return false;
    const QByteArray hash = Derive(typed, parsed.salt, parsed.iterations);
    // Sizes are compared first, then CRYPTO_memcmp compares in time independent of where the bytes
    // differ; an empty Derive result never matches.
    return hash.size() == parsed.hash.size() && CRYPTO_memcmp(hash.constData(), parsed.hash.constData(), size_t(hash.size())) == 0;
}

int UpgradeUserPasswords()
{
    const QString table = QLatin1String(USER_TABLE);
    {
        CDbSession session;
        if (FAILED(OpenDatabase(MainDatabasePath(false), DatabasePassword(), session)))
            return -1;
        DbColumnList columns;
        if (FAILED(GetTableColumnInfo(session, table, columns)))
            return -1;
        for (const DbColumnInfo& c : columns) {
            // Only a USER_PWD column narrower than the hash width is altered; a column already
            // wide enough is left as it is.
            if (c.name.compare(QLatin1String("USER_PWD"), Qt::CaseInsensitive) != 0 || c.size >= kUserPasswordColumnWidth)
                continue;
            if (FAILED(AlterColumnType(session, table, c.name, QStringLiteral("TEXT(%1)").arg(kUserPasswordColumnWidth))))
                return -1;
        }
    }

    CUserTable users;
    if (FAILED(users.Open()))
        return -1;
    LONG rows = 0;
    if (FAILED(users.CountSelected(rows)))
        return -1;
    int rehashed = 0;
    for (LONG i = 0; i < rows; ++i) {
        const QString stored = FieldText(users.m_UserPwd);
        // Values already in hash form are kept, so a second run rehashes nothing; any other value
        // is taken as a typed password.
        if (!IsUserPasswordHash(stored)) {
            const QString hash = HashUserPassword(stored);
            if (hash.isEmpty())
                return -1;
            SetFieldText(users.m_UserPwd, hash);
            if (FAILED(users.SetData()))
                return -1;
            ++rehashed;
        }
        // Any result other than S_OK from MoveNext ends the walk, the normal end of the rowset
        // included.
        if (users.MoveNext() != S_OK)
            break;
    }
    return rehashed;
}

QString DefaultAdminPassword()
{
    std::lock_guard<std::mutex> lock(g_adminMutex);
    return g_adminPassword;
}

void SetDefaultAdminPassword(const QString& password)
{
    std::lock_guard<std::mutex> lock(g_adminMutex);
    g_adminPassword = password;
}

HRESULT InsertAdministrator(CUserTable& users, int display)
{
    const QString hash = HashUserPassword(DefaultAdminPassword());
    if (hash.isEmpty())
        return E_FAIL;
    // The record is reset first so fields not set below hold defaults rather than values from a
    // previous row.
    users.Rec() = UserRecord{};
    users.m_Index = 0;
    SetFieldText(users.m_UserName, QStringLiteral("KUV Administrator"));
    SetFieldText(users.m_UserId, QStringLiteral("admin"));
    SetFieldText(users.m_UserPwd, hash);
    users.m_UserLevel = kManagerLevel;
    users.m_Main = display;
    users.m_Event = display;
    users.m_Ext1 = users.m_Ext2 = -1;
    users.m_Rot0 = users.m_Rot1 = users.m_Rot2 = -1;
    return users.Insert();
}
