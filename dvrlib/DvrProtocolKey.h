// The key under which the client and its DVRs encipher protocol objects
// (login credentials, text messages, configuration parts, status records,
// pushed events). It is a setting of the whole installation: client and DVRs
// must agree. The environment variable KUV_PROTOCOL_KEY (1 to 256 bytes as
// hex digits, e.g. "54555641...") replaces the built-in key. The key is never
// written to a log.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <vector>

// The built-in default: 28 bytes.
std::vector<BYTE> DefaultProtocolKey();
// The key of the installation: KUV_PROTOCOL_KEY when it holds a valid key,
// else the default (a value that is not one is logged, without the value,
// and ignored). The key in force starts as this.
std::vector<BYTE> ProtocolKeySetting();
// The key in force (a copy). Thread-safe.
std::vector<BYTE> GetProtocolKey();
// Replaces the key in force; false (key unchanged) for a length outside
// 1..256. Thread-safe.
bool SetProtocolKey(const void* key, std::size_t length);
// Back to the key of the installation.
void ResetProtocolKey();
// Enciphers or deciphers one protocol object in place with a fresh key
// schedule under the key in force.
void ProtocolCrypt(void* buffer, std::size_t length);
