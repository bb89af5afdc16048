// The key under which the client and its DVRs encipher protocol objects
// (login credentials, text messages, configuration parts, status records,
// pushed events). It is a setting of the whole system: client and DVRs must
// agree. The key is never written to a log.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <vector>

// The built-in default: 28 bytes.
std::vector<BYTE> DefaultProtocolKey();
// The key in force (a copy). Thread-safe.
std::vector<BYTE> GetProtocolKey();
// Replaces the key in force; false (key unchanged) for a length outside
// 1..256. Thread-safe.
bool SetProtocolKey(const void* key, std::size_t length);
// Back to the default.
void ResetProtocolKey();
// Enciphers or deciphers one protocol object in place with a fresh key
// schedule under the key in force.
void ProtocolCrypt(void* buffer, std::size_t length);
