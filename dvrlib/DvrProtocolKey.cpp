/*
 * Holds the protocol key in force behind one mutex and enciphers buffers with it. KeyInForce
 * starts the key on first use as ProtocolKeySetting's result. SetProtocolKey and ResetProtocolKey
 * replace it and GetProtocolKey returns a copy. ProtocolCrypt builds an RC4 schedule from the key
 * under the lock, then runs the cipher outside it.
 */
#include "dvrlib/DvrProtocolKey.h"

#include "dvrlib/DvrLog.h"
#include "dvrlib/DvrUtilities.h"

#include <cstdlib>
#include <mutex>
#include <string>

namespace {

std::mutex g_keyMutex;

std::vector<BYTE>& KeyInForce()
{
    // Initialized once, on the first call; every caller holds g_keyMutex while using the
    // reference.
    static std::vector<BYTE> key = ProtocolKeySetting();
    return key;
}

}  // namespace

std::vector<BYTE> DefaultProtocolKey()
{
    // Two zero-terminated texts and one further zero byte, all 28 bytes used.
    static const char kDefault[] = "TUVA-GRIN\0HOLMBERQ Ind. SA\0";
    static_assert(sizeof(kDefault) == 28);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(kDefault);
    return std::vector<BYTE>(bytes, bytes + sizeof(kDefault));
}

std::vector<BYTE> ProtocolKeySetting()
{
    const char* text = std::getenv("KUV_PROTOCOL_KEY");
    if (!text || !*text)
        return DefaultProtocolKey();
    std::vector<BYTE> key;
    // A hex parse failure or a key over 256 bytes falls back to the default, and the warning omits
    // the value.
    if (ParseHexBytes(text, &key) && key.size() <= 256)
        return key;
    qCWarning(lcDvrLib) << "KUV_PROTOCOL_KEY is not 1 to 256 bytes in hex digits; the built-in protocol key is used";
    return DefaultProtocolKey();
}

std::vector<BYTE> GetProtocolKey()
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    return KeyInForce();
}

bool SetProtocolKey(const void* key, std::size_t length)
{
    // Null, empty or over-256-byte input returns false with the key unchanged.
    if (!key || length == 0 || length > 256)
        return false;
    const BYTE* bytes = static_cast<const BYTE*>(key);
    std::lock_guard<std::mutex> lock(g_keyMutex);
    KeyInForce().assign(bytes, bytes + length);
    return true;
}

void ResetProtocolKey()
{
    std::lock_guard<std::mutex> lock(g_keyMutex);
    KeyInForce() = ProtocolKeySetting();
}

void ProtocolCrypt(void* buffer, std::size_t length)
{
    // A fresh schedule per call starts every object at the start of the keystream.
    Rc4State state;
    {
        std::lock_guard<std::mutex> lock(g_keyMutex);
        const std::vector<BYTE>& key = KeyInForce();
        Rc4SetKey(&state, key.data(), static_cast<int>(key.size()));
    }
    // Runs after the lock is released, so a long buffer does not hold up other key users.
    Rc4Crypt(&state, buffer, length);
}
