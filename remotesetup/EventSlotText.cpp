/*
 * Reads and writes the e-mail and dial-number slots of a camera part. Each text is cut first to a
 * number of characters and then to the slot's size less one byte. Fit does the cutting with
 * UnitsOfChars and DropLastChar, so a surrogate pair is counted and dropped as one character.
 * StoreText zeroes the slot before copying, so the last byte stays NUL.
 */
#include "remotesetup/EventSlotText.h"

#include "dvrlib/DvrCameraConfig.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

namespace EventSlotText {

namespace {

// The number of code units of the first n characters (a surrogate pair is
// one character).
qsizetype UnitsOfChars(const QString& text, int chars)
{
    qsizetype units = 0;
    for (int c = 0; c < chars && units < text.size(); ++c)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate()) ? 2 : 1;
    return units;
}

// Cuts one character off the end.
void DropLastChar(QString& text)
{
    qsizetype cut = text.size() - 1;
    // cut > 0 keeps a lone low surrogate at the start from being looked at against a position
    // before the text.
    if (cut > 0 && text.at(cut).isLowSurrogate() && text.at(cut - 1).isHighSurrogate())
        --cut;
    text.truncate(cut);
}

void StoreText(char* slot, int size, const QString& text, int maxChars)
{
    std::memset(slot, 0, static_cast<std::size_t>(size));
    const QByteArray bytes = ToCodePage(Fit(text, maxChars, size - 1));
    std::memcpy(slot, bytes.constData(), std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), static_cast<std::size_t>(size - 1)));
}

}  // namespace

QString Fit(const QString& text, int maxChars, int maxBytes)
{
    QString fitted = text.left(UnitsOfChars(text, std::max(0, maxChars)));
    // Example: 20 characters of 2 bytes each against 39 bytes gives 40 > 39; one drop leaves 19
    // characters in 38 bytes.
    while (!fitted.isEmpty() && ToCodePage(fitted).size() > maxBytes)
        DropLastChar(fitted);
    return fitted;
}

QString DialCharacters(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if (c == QLatin1Char(',') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kept.append(c);
    return kept;
}

QString EmailAddress(const DvrCameraConfig& config, int slot)
{
    if (slot < 0 || slot >= DvrCameraConfig::kEmails)
        return {};
    return FromCodePage(config.emailAddress[slot], kEmailSlotBytes);
}

QString DialNumber(const DvrCameraConfig& config, int slot)
{
    if (slot < 0 || slot >= DvrCameraConfig::kDialNumbers)
        return {};
    return FromCodePage(config.dialNumber[slot], kDialSlotBytes);
}

bool StoreEmailAddress(DvrCameraConfig& config, int slot, const QString& text)
{
    if (slot < 0 || slot >= DvrCameraConfig::kEmails)
        return false;
    StoreText(config.emailAddress[slot], kEmailSlotBytes, text, kEmailChars);
    return true;
}

bool StoreDialNumber(DvrCameraConfig& config, int slot, const QString& text)
{
    if (slot < 0 || slot >= DvrCameraConfig::kDialNumbers)
        return false;
    // Digits and commas are picked out before fitting, so "(555) 12-34" is stored as "5551234".
    StoreText(config.dialNumber[slot], kDialSlotBytes, DialCharacters(text), kDialChars);
    return true;
}

}  // namespace EventSlotText
