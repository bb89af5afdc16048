/*
 * Turns the fields of one stored event row into display strings, reading only the row and the
 * language string table. EventKindOf splits the event type into its bytes. The disk functions test
 * the per-disk bit masks in a fixed order, so an absent disk wins over an error, and an error wins
 * over a SMART alert.
 */
#include "panels/EventInfoTexts.h"

#include "lang/LanguageFile.h"
#include "remotesetup/ModelNameTable.h"

namespace {

constexpr UINT kStrError = 20002;
constexpr UINT kStrFree = 20007;
constexpr UINT kStrNotAvailable = 20008;
constexpr UINT kStrSmartAlert = 20081;
constexpr UINT kStrRaid = 20082;

bool Bit(int mask, int bit)
{
    // The masks carry eight disks; any bit outside 0-7 reads as clear.
    return bit >= 0 && bit < 8 && ((mask >> bit) & 1) != 0;
}

int DiskSize(const EventListRecord& row, int d)
{
    // Disks 0-3 index the internal arrays, and disks 4-7 index the external arrays at d - 4;
    // callers keep d within 0-7.
    return d < 4 ? row.m_IntHddSize[d] : row.m_ExtHddSize[d - 4];
}

int DiskFree(const EventListRecord& row, int d)
{
    return d < 4 ? row.m_IntHddFree[d] : row.m_ExtHddFree[d - 4];
}

QString WithNote(UINT text, UINT note)
{
    return QStringLiteral("%1 (%2)").arg(LoadLangString(text), LoadLangString(note));
}

}  // namespace

EventKind EventKindOf(std::int16_t eventType)
{
    // The low byte picks the event type; for system events, the high byte's low nibble picks the
    // sub-kind and its high nibble a disk number.
    const int low = eventType & 0xFF;
    const int high = (eventType >> 8) & 0xFF;
    switch (low) {
    case kEventTypeAlive: return {4037, 3};
    case kEventTypeSensor: return {4039, 1};
    case kEventTypeMotion: return {4038, 2};
    case kEventTypeSystem:
        switch (high & 0x0F) {
        case 0: {
            // For example, eventType 0x2014 has low byte 0x14 (20) and high byte 0x20 with
            // sub-kind 0 and disk 2, giving label 4041 and icon 0; disk 0, or a disk above 4,
            // gives label 0.
            const int disk = high >> 4;
            return {disk >= 1 && disk <= 4 ? UINT(4039 + disk) : 0u, 0};
        }
        case 1: return {4044, 0};
        case 2: return {4045, 0};
        default: return {0, 0};
        }
    default: return {0, 0};
    }
}

QString EventMacText(const std::uint8_t mac[3])
{
    return QString::asprintf("%02X%02X%02X", mac[0], mac[1], mac[2]);
}

QString EventMacAddressText(const std::uint8_t mac[3])
{
    return QString::asprintf("02-7A-C1-%02X-%02X-%02X", mac[0], mac[1], mac[2]);
}

QString EventLocalTimeText(const EventListRecord& row)
{
    return row.m_LocalDate.ToQDate().toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ') +
           row.m_LocalTime.ToQTime().toString(QStringLiteral("HH:mm:ss"));
}

QString EventModelVersionText(const EventListRecord& row)
{
    const int model = (row.m_HwModel >> 8) & 0xFF;
    // Any of the low four bits set counts as variant 1.
    const int variant = (row.m_HwModel & 0x0F) != 0 ? 1 : 0;
    // A revision byte of 0 means none; otherwise the revision word of the
    // signed byte.
    const WORD revision = row.m_SystemRev == 0 ? WORD(0xFFFF) : WORD(std::int8_t(row.m_SystemRev));
    // For example, a revision byte of 0xFE becomes -2 and so 0xFFFE, while a byte of 0 becomes
    // 0xFFFF.
    return FormatModelVersion(WORD(model), WORD(variant), BYTE(row.m_SwVersion), BYTE(row.m_SwVerPatch), revision);
}

QString EventTemperatureText(const EventListRecord& row, int t)
{
    if (t < 0 || t > 2)
        return QString();
    // The value is read as a signed byte, so 0xF6 shows as -10 followed by the degree sign and C.
    return QStringLiteral("%1%2C").arg(int(std::int8_t(row.m_Temperature[t]))).arg(QChar(0x00B0));
}

QString FormatDiskStatus(const EventListRecord& row, int d)
{
    // Order matters: a disk that is not present reports not available, even when its error or
    // SMART bits are set.
    if (d < 0 || d > 7 || !Bit(row.m_HddStatus, d))
        return LoadLangString(kStrNotAvailable);
    if (Bit(row.m_HddError, d))
        return LoadLangString(kStrError);
    if (Bit(row.m_HddSmart, d))
        return QStringLiteral("%1GB (%2)").arg(DiskSize(row, d)).arg(LoadLangString(kStrSmartAlert));
    return QStringLiteral("%1GB (%2GB %3)").arg(DiskSize(row, d)).arg(DiskFree(row, d)).arg(LoadLangString(kStrFree));
}

QString FormatRaidDiskStatus(const EventListRecord& row, int d)
{
    if (d < 0 || d > 3)
        return LoadLangString(kStrNotAvailable);
    // p is d itself for disks 0 and 1, and the mirrored disk for disks 2 and 3 (2 gives 0, 3 gives
    // 1); the size and free space shown always come from p.
    const int p = d % 2;
    // A mirror disk whose partner is absent or failed stands alone.
    const bool lone = d >= 2 && (!Bit(row.m_HddStatusAlt, p) || Bit(row.m_HddError, p));
    if (!Bit(row.m_HddStatusAlt, d))
        return lone ? LoadLangString(kStrNotAvailable) : WithNote(kStrNotAvailable, kStrRaid);
    if (Bit(row.m_HddError, d))
        return lone ? LoadLangString(kStrError) : WithNote(kStrError, kStrRaid);
    if (Bit(row.m_HddSmart, d))
        return QStringLiteral("%1GB (%2)").arg(DiskSize(row, p)).arg(LoadLangString(kStrSmartAlert));
    // A healthy mirror disk beside a healthy partner shows the partner's size with the RAID note
    // in place of free space.
    if (d >= 2 && Bit(row.m_HddStatusAlt, p) && !Bit(row.m_HddSmart, p) && !Bit(row.m_HddError, p))
        return QStringLiteral("%1GB (%2)").arg(DiskSize(row, p)).arg(LoadLangString(kStrRaid));
    return QStringLiteral("%1GB (%2GB %3)").arg(DiskSize(row, p)).arg(DiskFree(row, p)).arg(LoadLangString(kStrFree));
}
