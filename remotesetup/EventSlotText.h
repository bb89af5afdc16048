// The notification targets of the camera part: five e-mail addresses of 40
// bytes and three dial numbers of 24 bytes, NUL-padded texts in the code page
// of DVR texts. A slot keeps at most 39 (e-mail) or 23 (dial) characters and
// always ends in a NUL; the limit counts the encoded bytes, so a text in a
// code page of several bytes per character is cut before the character that
// no longer fits, never inside one.
#pragma once

#include <QString>

struct DvrCameraConfig;

namespace EventSlotText {

constexpr int kEmailSlotBytes = 40;
constexpr int kEmailChars = 39;
constexpr int kDialSlotBytes = 24;
constexpr int kDialChars = 23;

// The longest start of text of at most maxChars characters whose encoded
// form takes at most maxBytes bytes.
QString Fit(const QString& text, int maxChars, int maxBytes);
// Only the digits and commas of text, in order.
QString DialCharacters(const QString& text);

// Slot m (0-4) / d (0-2); empty outside the slots.
QString EmailAddress(const DvrCameraConfig& config, int slot);
QString DialNumber(const DvrCameraConfig& config, int slot);
// Clears the slot and stores the fitted text (dial numbers: digits and
// commas only). False outside the slots.
bool StoreEmailAddress(DvrCameraConfig& config, int slot, const QString& text);
bool StoreDialNumber(DvrCameraConfig& config, int slot, const QString& text);

}  // namespace EventSlotText
