/*
 * Shows and edits the user table of the configuration block through the CSetupGrid machinery.
 * Setup reads the model's camera count and mask, cuts the two rights icon lists out of one skin
 * bitmap and then calls Init. On a click, PrepareEdit either refuses or loads the column's editor
 * from the user record. CommitCell then writes the editor's value back into the block; names and
 * passwords go through ApplyUserName and ApplyUserPassword. Every cell is painted by DrawUserCell
 * through the owner-draw delegate: rights columns show icons, the other columns show
 * CellDisplayText.
 */
#include "remotesetup/CUserAuthorityGrid.h"

#include "remotesetup/CCellEdit.h"
#include "remotesetup/DvrUserEdits.h"

#include "controls/CIconMaskCombo.h"
#include "controls/COwnerDrawDelegate.h"
#include "controls/ControlDefs.h"
#include "controls/CRangeEdit.h"
#include "controls/SkinResources.h"
#include "controls/WinDrawText.h"
#include "dvrlib/DvrSystemConfig.h"
#include "lang/LanguageFile.h"
#include "services/DvrModelTable.h"

#include <QPainter>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

constexpr UINT kRightsIconBitmap = 5553;
constexpr QRgb kIconKey = qRgb(0, 128, 128);
// Icons are 16 pixels square and set 18 apart, so neighbours have a 2-pixel gap. The first icon
// starts 4 pixels into the cell, and the last must end 22 pixels before the cell's right edge.
constexpr int kIconSize = 16;
constexpr int kIconStep = 18;
constexpr int kIconLeft = 4;
constexpr int kIconRightMargin = 22;
constexpr int kOnOffset = 14;  // the lit icons follow the 14 off icons
// In each list the combo items and the mask bits follow the icon order, so item i, bit i and icon
// i belong together.
constexpr int kLocalCount = 8;
constexpr int kNetworkCount = 7;
// Cells of the bitmap of the network icons (Setup, Search, Log View, PTZ
// Control, View, Information, Control).
constexpr int kNetworkCells[kNetworkCount] = {0, 1, 3, 4, 8, 9, 10};

// Eight entries, one per Column value and in the same order, because the column index the grid
// passes is compared with those enum values.
const SetupGridColumn kColumns[] = {
    {4050, "ID", 34, 34},
    {4051, "Name", 100, 76},
    {4052, "Password", 100, 76},
    {4053, "Local Access", 200, 168},
    {4054, "Network Access", 200, 150},
    {4055, "Time Limit", 200, 165},
    {4056, "Search Channel", 200, 165},
    {4057, "View Channel", 200, 165},
};

// String ids and short names of the icons.
constexpr UINT kLocalNameIds[kLocalCount] = {20128, 20129, 20130, 20131, 20132, 20133, 20134, 20138};
constexpr const char* kLocalShortNames[kLocalCount] = {"Setup",       "Search",  "Record", "Log View",
                                                       "PTZ Control", "Display", "Backup", "Time Limit"};
constexpr UINT kNetworkNameIds[kNetworkCount] = {20128, 20129, 20131, 20132, 20135, 20136, 20137};
constexpr const char* kNetworkShortNames[kNetworkCount] = {"Setup", "Search",      "Log View", "PTZ Control",
                                                           "View",  "Information", "Control"};

// An icon list of the given bitmap cells: their off images, then their on images.
CImageList IconList(const QImage& strip, const int* cells, int count)
{
    // The image is 2 * count cells wide: off image i goes to cell i and its on image to cell count
    // + i, the index DrawIcons picks for a set bit. Example: network entry 4 is bitmap cell 8, so
    // its off image is copied from x = 128 and its on image from x = (8 + 14) * 16 = 352, landing
    // in cells 4 and 11.
    QImage picked(kIconSize * count * 2, kIconSize, QImage::Format_RGB32);
    // The background starts as the same key colour that the list is told to treat as transparent.
    picked.fill(kIconKey);
    QPainter p(&picked);
    for (int i = 0; i < count; ++i) {
        p.drawImage(QPoint(i * kIconSize, 0), strip.copy(cells[i] * kIconSize, 0, kIconSize, kIconSize));
        p.drawImage(QPoint((count + i) * kIconSize, 0),
                    strip.copy((cells[i] + kOnOffset) * kIconSize, 0, kIconSize, kIconSize));
    }
    // Painting is ended so that the image is complete before it is handed to Create.
    p.end();
    CImageList list;
    list.Create(picked, kIconSize);
    list.SetKeyColor(kIconKey);
    return list;
}

}  // namespace

// Every cell's painting goes to DrawUserCell; the delegate's selection flag is ignored.
CUserAuthorityGrid::CUserAuthorityGrid(QWidget* parent) : CSetupGrid(parent)
{
    // Rights columns draw icons; the others their texts.
    setItemDelegate(new COwnerDrawDelegate(
        this, [this](QPainter& p, const QRect& r, int row, int column, bool) { DrawUserCell(p, r, row, column); },
        [] { return kRowHeight; }));
}

void CUserAuthorityGrid::Setup()
{
    if (const DvrInfoRecord* info = Info()) {
        const std::int32_t* row = DvrModelRow(info->modelWord);
        // Without an info record the count and mask stay 0, so the camera range editors get the
        // bound 1. The count is clamped to 0-16 so that it fits the 16-bit search and view masks.
        m_cameraCount = std::clamp<int>(row[MODEL_CAMERAS], 0, 16);
        m_cameraMask = WORD(row[MODEL_CAMERA_MASK]);
    }
    const QImage strip = LoadSkinBitmap(kRightsIconBitmap);
    // The local icons are the first eight bitmap cells in order; the network icons take theirs
    // from kNetworkCells.
    const int localCells[kLocalCount] = {0, 1, 2, 3, 4, 5, 6, 7};
    m_localIcons = IconList(strip, localCells, kLocalCount);
    m_networkIcons = IconList(strip, kNetworkCells, kNetworkCount);
    Init();
    // Row ids are the two-digit row indexes 00 to 14, written after Init has made the rows.
    for (int r = 0; r < rowCount(); ++r)
        if (QTableWidgetItem* cell = item(r, 0))
            cell->setText(QString::asprintf("%02d", r));
}

std::span<const SetupGridColumn> CUserAuthorityGrid::Columns() const
{
    return kColumns;
}

DvrSystemConfig* CUserAuthorityGrid::System() const
{
    // Null while no configuration block is loaded; every reader and writer in this class checks
    // for that.
    return Block() ? &SystemConfig(*Block()) : nullptr;
}

bool CUserAuthorityGrid::Locked() const
{
    // With the lock set, PrepareEdit and CommitCell refuse every cell.
    return SystemPartLock(Info());
}

void CUserAuthorityGrid::CreateEditors()
{
    // SetEditor ties each editor to its column, so the grid can open it over a clicked cell of
    // that column.
    m_nameEdit = new CCellEdit;
    m_nameEdit->Create(this, 0);
    m_nameEdit->setMaxLength(int(DvrUserRecord::kNameChars));
    SetEditor(kNameColumn, m_nameEdit);

    m_passwordEdit = new CCellEdit;
    m_passwordEdit->Create(this, 0);
    // Digits only: the validator allows at most 8, setMaxLength caps the text at kPasswordChars,
    // and the text is masked while typed.
    m_passwordEdit->SetDigitsOnly(true);
    m_passwordEdit->setMaxLength(int(DvrUserRecord::kPasswordChars));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")),
                                                                 m_passwordEdit));
    SetEditor(kPasswordColumn, m_passwordEdit);

    m_localCombo = new CIconMaskCombo;
    m_localCombo->Create(QRect(), this, 0);
    m_localCombo->SetImageList(&m_localIcons);
    SetEditor(kLocalColumn, m_localCombo);
    m_networkCombo = new CIconMaskCombo;
    m_networkCombo->Create(QRect(), this, 0);
    m_networkCombo->SetImageList(&m_networkIcons);
    SetEditor(kNetworkColumn, m_networkCombo);

    // The three range editors serve the consecutive columns kTimeColumn, kSearchColumn and
    // kViewColumn, so editor k goes to kTimeColumn + k.
    CRangeEdit** ranges[3] = {&m_timeEdit, &m_searchEdit, &m_viewEdit};
    for (int k = 0; k < 3; ++k) {
        auto* edit = new CRangeEdit;
        edit->Create(QRect(), this, 0);
        edit->setMaxLength(64);
        // Time limits are hours 0-23. Camera lists run from 1 to the camera count, never below 1,
        // so a count of 0 still gives the range 1-1.
        if (k == 0)
            edit->SetRange(0, 23);
        else
            edit->SetRange(1, std::max(1, m_cameraCount));
        *ranges[k] = edit;
        SetEditor(kTimeColumn + k, edit);
    }
}

void CUserAuthorityGrid::FillEditorChoices()
{
    // Clearing first keeps a relabel from appending a second set of items. Items are added in icon
    // order so that item i stands for mask bit i.
    m_localCombo->clear();
    for (int i = 0; i < kLocalCount; ++i)
        m_localCombo->AddItem(LongLabels() ? LoadLangString(kLocalNameIds[i]) : QString::fromLatin1(kLocalShortNames[i]), 0);
    m_networkCombo->clear();
    for (int i = 0; i < kNetworkCount; ++i)
        m_networkCombo->AddItem(
            LongLabels() ? LoadLangString(kNetworkNameIds[i]) : QString::fromLatin1(kNetworkShortNames[i]), 0);
}

DWORD CUserAuthorityGrid::LocalIcons(int row) const
{
    const DvrSystemConfig* system = System();
    return system && row >= 0 && row < kUsers ? system->users[row].rights & 0xFF : 0;
}

DWORD CUserAuthorityGrid::NetworkIcons(int row) const
{
    const DvrSystemConfig* system = System();
    return system && row >= 0 && row < kUsers ? NetworkIconsFromRights(system->users[row].rights) : 0;
}

QString CUserAuthorityGrid::CellText(int row, int column) const
{
    const DvrSystemConfig* system = System();
    // A missing block, a row outside 0-14 or a free row gives empty text in every column.
    if (!system || row < 0 || row >= kUsers || system->users[row].IsFree())
        return QString();
    const DvrUserRecord& user = system->users[row];
    switch (column) {
    case kNameColumn: return UserName(user);
    // Always eight stars, whatever the password's length, even when it is empty.
    case kPasswordColumn: return QStringLiteral("********");
    case kTimeColumn:
        // A time limit is shown only while the time-limit right is set and the stored mask is
        // nonzero.
        return (user.rights & DvrUserRights::kLocalTimeLimit) && system->timeLimits[row]
                   ? m_timeEdit->FormatMask(system->timeLimits[row])
                   : QString();
    // Camera lists follow the same rule: the local search right for the search list, the network
    // view right for the view list.
    case kSearchColumn:
        return (user.rights & DvrUserRights::kLocalSearch) && user.searchCameras ? m_searchEdit->FormatMask(user.searchCameras)
                                                                                 : QString();
    case kViewColumn:
        return (user.rights & DvrUserRights::kNetView) && user.viewCameras ? m_viewEdit->FormatMask(user.viewCameras)
                                                                           : QString();
    default: return QString();
    }
}

Qt::Alignment CUserAuthorityGrid::CellAlignment(int column) const
{
    // Matches DrawUserCell: the time, search and view columns are left-aligned, the others
    // centred.
    return column >= kTimeColumn ? Qt::AlignLeft : Qt::AlignHCenter;
}

bool CUserAuthorityGrid::PrepareEdit(int row, int column, QWidget*)
{
    DvrSystemConfig* system = System();
    // Returning false keeps the editor closed.
    if (!system || Locked() || row < 0 || row >= kUsers)
        return false;
    const DvrUserRecord& user = system->users[row];
    // On a free row only the name can be edited, since naming the row is what makes the user.
    if (user.IsFree() && column != kNameColumn)
        return false;
    // The DVR's first account keeps its name and rights.
    if (row == 0 && column != kPasswordColumn)
        return false;
    switch (column) {
    case kNameColumn:
    case kPasswordColumn: return true;
    // The combo gets the row's current icon mask so it shows which icons are lit.
    case kLocalColumn: m_localCombo->SetMask(LocalIcons(row)); return true;
    case kNetworkColumn: m_networkCombo->SetMask(NetworkIcons(row)); return true;
    case kTimeColumn:
        // Time, search and view lists open only while the right they belong to is granted, the
        // same rule CellText uses to leave these cells empty.
        if (!(user.rights & DvrUserRights::kLocalTimeLimit))
            return false;
        m_timeEdit->SetMask(system->timeLimits[row]);
        return true;
    case kSearchColumn:
        if (!(user.rights & DvrUserRights::kLocalSearch))
            return false;
        m_searchEdit->SetMask(user.searchCameras);
        return true;
    case kViewColumn:
        if (!(user.rights & DvrUserRights::kNetView))
            return false;
        m_viewEdit->SetMask(user.viewCameras);
        return true;
    default: return false;
    }
}

bool CUserAuthorityGrid::CommitCell(int row, int column, WPARAM value, LPARAM)
{
    DvrSystemConfig* system = System();
    if (!system || Locked() || row < 0 || row >= kUsers)
        return false;
    DvrUserRecord& user = system->users[row];
    // Name and password commits take the editors' texts instead of value. The helpers' results are
    // returned as they are, without the repaint below.
    if (column == kNameColumn)
        return ApplyUserName(*system, row, m_nameEdit->text(), m_cameraMask);
    if (column == kPasswordColumn)
        return ApplyUserPassword(*system, row, m_passwordEdit->text());
    // Nothing but a password and a name for a free row or the first account.
    if (user.IsFree() || row == 0)
        return false;
    switch (column) {
    // value carries the editor's mask. Icon masks are merged into the rights word, the time mask
    // is stored whole, and camera masks are cut to 16 bits.
    case kLocalColumn: user.rights = RightsWithLocalIcons(user.rights, DWORD(value)); break;
    case kNetworkColumn: user.rights = RightsWithNetworkIcons(user.rights, DWORD(value)); break;
    case kTimeColumn: system->timeLimits[row] = DWORD(value); break;
    case kSearchColumn: user.searchCameras = WORD(value); break;
    case kViewColumn: user.viewCameras = WORD(value); break;
    default: return false;
    }
    // Repaints the visible cells, since a rights change can also fill or empty the row's time,
    // search and view cells.
    viewport()->update();
    return true;
}

int CUserAuthorityGrid::VisibleIcons(int cellWidth, int iconCount)
{
    int n = 0;
    // Counts icons from the left while the next one's right edge, 4 + 18n + 16, stays within width
    // - 22. Example: a 150-pixel cell allows edges up to 128; n = 6 ends exactly at 128, so all 7
    // network icons show, while 8 local icons would stop at 7.
    while (n < iconCount && kIconLeft + n * kIconStep + kIconSize <= cellWidth - kIconRightMargin)
        ++n;
    return n;
}

void CUserAuthorityGrid::DrawIcons(QPainter& painter, const QRect& rect, const CImageList& icons, int count, DWORD mask)
{
    const int shown = VisibleIcons(rect.width(), count);
    const int top = rect.top() + (rect.height() - kIconSize) / 2;
    // Icons are centred vertically; a set bit i draws the on image count + i, a clear bit the off
    // image i.
    for (int i = 0; i < shown; ++i)
        icons.Draw(painter, (mask >> i) & 1 ? count + i : i, QPoint(rect.left() + kIconLeft + i * kIconStep, top));
}

void CUserAuthorityGrid::DrawUserCell(QPainter& painter, const QRect& rect, int row, int column)
{
    // The background is filled for every cell, so blank cells still take the row's colours.
    const CellInk ink = CellInkOf(row, column);
    painter.fillRect(rect, ink.back);
    const DvrSystemConfig* system = System();
    const bool named = system && row >= 0 && row < kUsers && !system->users[row].IsFree();
    // Free rows draw only the id column; their other cells stay blank.
    if (column != kIdColumn && !named)
        return;
    if (column == kLocalColumn) {
        DrawIcons(painter, rect, m_localIcons, kLocalCount, LocalIcons(row));
        return;
    }
    if (column == kNetworkColumn) {
        DrawIcons(painter, rect, m_networkIcons, kNetworkCount, NetworkIcons(row));
        return;
    }
    painter.setPen(ink.text);
    const bool left = column >= kTimeColumn;
    const UINT flags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | (left ? DT_LEFT : DT_CENTER);
    // Text columns from the time column on are left-aligned with a 5-pixel inset; the others are
    // centred with 2 pixels on each side, as CellAlignment also says.
    DrawWinText(painter, CellDisplayText(row, column), rect.adjusted(left ? 5 : 2, 0, -2, 0), flags);
}
