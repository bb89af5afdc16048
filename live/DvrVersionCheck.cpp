/*
 * Compares a DVR's version byte with the program's byte, whose nibbles are in the opposite order.
 */
#include "live/DvrVersionCheck.h"

bool DvrVersionMatches(BYTE dvrVersion, BYTE ownVersion)
{
    // Swapping the nibbles puts both bytes in the same order: 0x02 becomes 0x20, which matches a
    // DVR byte of 0x20 and also 0x15.
    const BYTE own = BYTE(((ownVersion & 0x0F) << 4) | (ownVersion >> 4));
    return dvrVersion == own || (dvrVersion == 0x15 && own == 0x20);
}

QString VersionMismatchDetail(BYTE dvrVersion, BYTE ownVersion)
{
    return QString::asprintf("\n\n-DVR Version : %d.%d.x\n-KUV Version : %d.%d.x", dvrVersion >> 4, dvrVersion & 0x0F,
                             ownVersion & 0x0F, ownVersion >> 4);
}
