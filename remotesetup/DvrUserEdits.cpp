/*
 * Reads and changes the user records and rights words of a DVR system part for the user grid.
 * Names and passwords go through StoreDvrText into fixed fields. ApplyUserName fills in defaults
 * for a user with no password yet. CheckUsersBeforeWrite uses FirstUserWithoutPassword to hold
 * back a block whose system part would carry a named user without one.
 */
#include "remotesetup/DvrUserEdits.h"

#include "lang/LanguageFile.h"
#include "platform/CPrompt.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

namespace {

// The low 24 bits set: the time limit a new user gets.
constexpr DWORD kAllHours = 0xFFFFFF;
constexpr DWORD kNetworkBits = 0x00FF0000;
constexpr UINT kStrUserWithoutPassword = 30870;
constexpr UINT kStrWarningCaption = 30893;

bool NamedRow(const DvrSystemConfig& system, int row)
{
    return row >= 0 && row < DvrSystemConfig::kUsers && !system.users[row].IsFree();
}

}  // namespace

void StoreDvrText(char* field, std::size_t width, const QString& text)
{
    const QByteArray bytes = ToCodePage(text.left(int(width)));
    std::memset(field, 0, width);
    std::memcpy(field, bytes.constData(), std::min<std::size_t>(std::size_t(bytes.size()), width));
}

DWORD NetworkIconsFromRights(DWORD rights)
{
    const DWORD net = (rights >> 16) & 0xFF;
    // Bit 19 is dropped and bits 20-23 move down one: net 0x10 (bit 20) gives 0x08, icon 3; net
    // 0xF7 gives 0x7F.
    return (((net >> 1) & ~DWORD(7)) | (net & 7)) & 0x7F;
}

DWORD RightsWithNetworkIcons(DWORD rights, DWORD icons)
{
    icons &= 0x7F;
    // The reverse shift leaves bit 19 clear: icon 3 (0x08) becomes 0x10, bit 20 of the rights.
    const DWORD net = ((icons & ~DWORD(7)) << 1) | (icons & 7);
    return (rights & ~kNetworkBits) | (net << 16);
}

DWORD RightsWithLocalIcons(DWORD rights, DWORD icons)
{
    return (rights & ~DWORD(0xFFFF)) | (icons & 0xFFFF);
}

QString UserName(const DvrUserRecord& user)
{
    return FromCodePage(user.name, int(DvrUserRecord::kNameChars));
}

QString UserPassword(const DvrUserRecord& user)
{
    return FromCodePage(user.password, int(DvrUserRecord::kPasswordChars));
}

bool ApplyUserName(DvrSystemConfig& system, int row, const QString& name, WORD cameraMask)
{
    if (row <= 0 || row >= DvrSystemConfig::kUsers)
        return false;
    DvrUserRecord& user = system.users[row];
    if (name.isEmpty()) {
        // Zeroes the name, password and camera masks; timeLimits is a separate array and keeps its
        // value.
        std::memset(&user, 0, sizeof user);
        return true;
    }
    StoreDvrText(user.name, DvrUserRecord::kNameChars, name);
    // Checked after the name is stored, so renaming a user who still has no password also resets
    // the time limit and both camera masks.
    if (user.password[0] == 0) {
        system.timeLimits[row] = kAllHours;
        user.searchCameras = cameraMask;
        user.viewCameras = cameraMask;
    }
    return true;
}

bool ApplyUserPassword(DvrSystemConfig& system, int row, const QString& password)
{
    // Row 0 may get a password here, though its name is fixed; the length counts code units.
    if (!NamedRow(system, row) || password.isEmpty() || password.size() > int(DvrUserRecord::kPasswordChars))
        return false;
    for (QChar c : password)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    StoreDvrText(system.users[row].password, DvrUserRecord::kPasswordChars, password);
    return true;
}

int FirstUserWithoutPassword(const DvrSystemConfig& system)
{
    for (int row = 0; row < DvrSystemConfig::kUsers; ++row)
        if (!system.users[row].IsFree() && system.users[row].password[0] == 0)
            return row;
    return -1;
}

bool CheckUsersBeforeWrite(QWidget* parent, const DvrConfigBlock& block, const DvrInfoRecord* info)
{
    const DvrSystemConfig& system = SystemConfig(block);
    const int user = SystemPartLock(info) ? -1 : FirstUserWithoutPassword(system);
    if (user < 0)
        return true;
    CPrompt::MessageBox(parent, LoadLangString(kStrUserWithoutPassword) + QLatin1Char('\n') + UserName(system.users[user]),
                        LoadLangString(kStrWarningCaption), MB_OK | MB_ICONWARNING);
    return false;
}
