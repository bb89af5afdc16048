/*
 * Builds every control of the page in the constructor at fixed positions and registers each one
 * under its id in m_controls, so that all later code finds controls by id. OnPageFill translates
 * the texts and refills the choice lists. FillChoices and OnConfigBlockChanged both end in
 * ShowValues, which copies the block's system part into the controls while m_showing is set. The
 * four edit handlers write each change straight back into the block. Each handler returns early
 * when there is no block or the system part is locked, and the address and text handlers also
 * ignore changes made while values are being shown.
 */
#include "remotesetup/CSystemSetupPage.h"

#include "remotesetup/CIpAddressList.h"
#include "remotesetup/CUserAuthorityGrid.h"
#include "remotesetup/DvrUserEdits.h"
#include "remotesetup/RemoteSetupMessages.h"
#include "remotesetup/RemoteSetupPagePaint.h"
#include "remotesetup/SystemChoiceTables.h"

#include "services/AppGlobals.h"
#include "controls/ControlWindows.h"
#include "controls/FitWindowToText.h"
#include "dvrlib/DvrSystemConfig.h"
#include "lang/LanguageFile.h"
#include "services/CAppDvrSession.h"
#include "services/MainViewState.h"
#include "services/ViewGlobals.h"
#include "platform/CodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cstring>

namespace {

// Language-string ids for the Network Type field; ShowValues shows the DHCP text when bootProtocol
// is nonzero and the static-IP text when it is zero.
constexpr UINT kStrStaticIp = 20112;
constexpr UINT kStrDhcp = 20113;
// Caption columns: AddChoice puts a caption at the left x when its combo sits at x 180, and at the
// right x otherwise.
constexpr int kLeftLabelX = 14;
constexpr int kRightLabelX = 374;
constexpr int kLabelWidth = 160;

// The address typed into an address field: empty parts count 0, parts
// above 255 count 255.
DWORD ParseAddress(const QString& text)
{
    // Worked example: "192.168..300" splits into four parts and gives 192, 168, 0 and 255, which
    // is 0xC0A800FF. Parts after the fourth are ignored, non-numeric parts count 0, and negative
    // parts are raised to 0.
    const QStringList parts = text.split(QLatin1Char('.'));
    DWORD address = 0;
    for (int k = 0; k < 4; ++k) {
        const int octet = k < parts.size() ? std::min(parts[k].trimmed().toInt(), 255) : 0;
        address = (address << 8) | DWORD(std::max(octet, 0));
    }
    return address;
}

QString DottedAddress(DWORD a)
{
    return QString::asprintf("%d.%d.%d.%d", int(a >> 24), int((a >> 16) & 0xFF), int((a >> 8) & 0xFF), int(a & 0xFF));
}

CAppDvrSession* SetupSession()
{
    // Null when there is no global view state. Callers then pass null DVR info, or leave the model
    // at 0.
    return GlobalViewState ? GlobalViewState->m_setupSession : nullptr;
}

}  // namespace

CSystemSetupPage::CSystemSetupPage() : CRemoteSetupPage(kPageIndex, kTemplateId)
{
    SetRemotePagePalette(this);
    m_font = MakeDialogFont();
    CAppDvrSession* session = SetupSession();
    // Without a session or DVR info, m_model stays 0, and the Sensor Port choice stays disabled.
    if (const DvrInfoRecord* info = session ? session->GetDvrInfo() : nullptr)
        m_model = DvrModelNumber(*info);

    // Rules and titles.
    Add(new QFrame(this), 4001, QRect(12, 18, 330, 2));
    Add(new QFrame(this), 4023, QRect(372, 18, 330, 2));
    Add(new QFrame(this), 4041, QRect(12, 386, 690, 2));
    for (UINT id : {4001u, 4023u, 4041u}) {
        auto* rule = static_cast<QFrame*>(m_controls.value(id));
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
    }
    Add(new QLabel(QStringLiteral("Network Information "), this), 4002, QRect(12, 10, 160, 16));
    Add(new QLabel(QStringLiteral("System Information "), this), 4024, QRect(372, 10, 160, 16));
    Add(new QLabel(QStringLiteral("User Authority "), this), 4042, QRect(12, 378, 160, 16));
    // The titles overlap their rules (a title spans y 10 to 26, its rule sits at y 18). A filled
    // background keeps the rule from showing through the text.
    for (UINT id : {4002u, 4024u, 4042u})
        m_controls.value(id)->setAutoFillBackground(true);
    m_controls.value(4002)->raise();

    // Network (left column).
    const struct {
        UINT label;
        const char* text;
        UINT value;
        int y;
    } fixed[] = {{4003, "Network Type :", kNetworkType, 36}, {4005, "IP Address :", kIpAddress, 62},
                 {4007, "Gateway :", kGateway, 88},           {4009, "Subnet Mask :", kSubnetMask, 114},
                 {4011, "Remote Mask :", kRemoteMask, 140}};
    // Read-only network fields: a caption at the left column and a value label at x 180, which
    // only ShowValues writes.
    for (const auto& f : fixed) {
        AddLabel(f.label, f.text, kLeftLabelX, f.y);
        Add(new QLabel(this), f.value, QRect(180, f.y, 150, 16));
    }
    // The pattern accepts up to four dot-separated groups of zero to three digits, so partial
    // input such as "10." passes while typing. Values above 255 are clamped later by ParseAddress.
    const QRegularExpression addressPattern(QStringLiteral("^(\\d{0,3})(\\.\\d{0,3}){0,3}$"));
    for (const auto& [label, text, id, y] : {std::tuple{4013u, "NTP Server :", kNtpServer, 162},
                                            std::tuple{4015u, "SMTP Server :", kSmtpServer, 188}}) {
        AddLabel(label, text, kLeftLabelX, y + 4);
        auto* edit = Add(new QLineEdit(this), id, QRect(180, y, 150, 24));
        edit->setValidator(new QRegularExpressionValidator(addressPattern, edit));
        // The id is copied into the capture because structured bindings cannot be captured
        // directly before C++20. textEdited fires only on user typing, and each keystroke stores
        // the parsed address at once.
        connect(edit, &QLineEdit::textEdited, this, [this, id = id] { OnAddressEdited(id); });
    }
    AddLabel(4017, "E-Mail Address :", kLeftLabelX, 218);
    auto* email = Add(new QLineEdit(this), kEmail, QRect(180, 214, 150, 24));
    // The limit matches the size that OnTextDone passes to StoreDvrText.
    email->setMaxLength(int(DvrSystemConfig::kEmailChars));
    connect(email, &QLineEdit::editingFinished, this, [this] { OnTextDone(kEmail); });
    AddLabel(4019, "Alarm Server :", kLeftLabelX, 240);
    // The list is not made through Add, so its id, font, geometry and registration are set here by
    // hand.
    m_ipList = new CIpAddressList(this);
    SetDlgCtrlID(m_ipList, kAlarmServers);
    m_ipList->Setup(QRect(180, 240, 150, 88), m_font);
    m_controls.insert(kAlarmServers, m_ipList);
    // At x 180 the caption goes to the left column with id kBroadcast - 1.
    AddChoice(kBroadcast, "Broadcast :", 180, 330);
    AddLabel(4044, "Port :", kLeftLabelX, 360);
    Add(new QLabel(this), kPort, QRect(180, 360, 150, 16));

    // System (right column).
    AddChoice(kTimeZone, "Time Zone :", 540, 32);
    AddChoice(kDstZone, "DST Zone :", 540, 62);
    AddLabel(4029, "System Name :", kRightLabelX, 96);
    auto* name = Add(new QLineEdit(this), kSystemName, QRect(540, 92, 150, 24));
    name->setMaxLength(int(DvrSystemConfig::kNameChars));
    connect(name, &QLineEdit::editingFinished, this, [this] { OnTextDone(kSystemName); });
    AddLabel(4031, "System ID :", kRightLabelX, 126);
    auto* id = Add(new QLineEdit(this), kSystemId, QRect(540, 122, 150, 24));
    // Allows at most two digits in the range 0 to 99; OnTextDone checks the range again before
    // storing.
    id->setValidator(new QIntValidator(0, 99, id));
    id->setMaxLength(2);
    connect(id, &QLineEdit::editingFinished, this, [this] { OnTextDone(kSystemId); });
    AddLabel(4033, "HDD SMART :", kRightLabelX, 158);
    auto* smart = Add(new QCheckBox(this), kHddSmart, QRect(540, 158, 16, 16));
    connect(smart, &QCheckBox::clicked, this, [this] { OnCheck(kHddSmart); });
    AddLabel(4046, "HDD Failure Stop :", kRightLabelX, 186);
    auto* failure = Add(new QCheckBox(this), kHddFailureStop, QRect(540, 186, 16, 16));
    connect(failure, &QCheckBox::clicked, this, [this] { OnCheck(kHddFailureStop); });
    AddChoice(kFileDelete, "File Delete :", 540, 212);
    AddChoice(kAutoKeylock, "Auto Keylock :", 540, 242);
    AddChoice(kSerialDevice, "Serial Communication :", 540, 272);
    AddChoice(kSensorPort, "Sensor Port :", 540, 302);
    // Only model 8 can change the sensor port; the lock below may disable it again.
    m_controls.value(kSensorPort)->setEnabled(m_model == 8);

    // The user grid, and the hidden labels of its long column captions.
    const char* captions[] = {"ID", "User Name", "Password", "Local Access", "Network Access",
                              "Time Limit", "Search Camera", "View Camera"};
    for (int k = 0; k < 8; ++k)
        Add(new QLabel(QString::fromLatin1(captions[k]), this), 4050 + UINT(k), QRect())->hide();
    m_userGrid = Add(new CUserAuthorityGrid(this), kUserGrid, QRect(12, 396, 690, 180));
    m_userGrid->Setup();

    // The lock is read once here to disable the editable controls. The handlers still call
    // Locked() on every change before writing.
    const bool locked = Locked();
    // The list gets the current block and lock state now; OnConfigBlockChanged hands it the block
    // again whenever the block changes.
    m_ipList->SetBlock(ConfigBlock());
    m_ipList->SetLocked(locked);
    if (locked) {
        for (UINT control : {kNtpServer, kSmtpServer, kEmail, kAlarmServers, kBroadcast, kTimeZone, kDstZone,
                             kSystemName, kSystemId, kHddSmart, kFileDelete, kAutoKeylock, kSerialDevice,
                             kHddFailureStop, kSensorPort})
            m_controls.value(control)->setEnabled(false);
    }
}

CSystemSetupPage::~CSystemSetupPage()
{
    // The editors of the grid and the list are destroyed while both still exist; focus then
    // returns to the main view, if there is one.
    m_userGrid->DestroyEditors();
    m_ipList->DestroyEditor();
    if (GlobalViewState)
        GlobalViewState->ViewWidget()->setFocus(Qt::OtherFocusReason);
}

template <class T>
T* CSystemSetupPage::Add(T* control, UINT id, const QRect& rect)
{
    // Sets id, font and geometry, and registers the control. A second control with the same id
    // replaces the first in m_controls. The typed pointer is returned so callers can connect
    // signals.
    SetDlgCtrlID(control, id);
    control->setFont(m_font);
    control->setGeometry(rect);
    m_controls.insert(id, control);
    return control;
}

QLabel* CSystemSetupPage::AddLabel(UINT id, const char* text, int x, int y)
{
    return Add(new QLabel(QString::fromLatin1(text), this), id, QRect(x, y, kLabelWidth, 16));
}

QComboBox* CSystemSetupPage::AddChoice(UINT id, const char* label, int x, int y)
{
    // Each caption takes the id just below its combo, for example 4025 for kTimeZone 4026. It sits
    // 4 px lower to line up with the 24 px combo.
    AddLabel(id - 1, label, x == 180 ? kLeftLabelX : kRightLabelX, y + 4);
    auto* combo = Add(new QComboBox(this), id, QRect(x, y, 150, 24));
    // Integer division gives 9 visible items.
    combo->setMaxVisibleItems(154 / 16);
    connect(combo, &QComboBox::activated, this, [this, id] { OnChoice(id); });
    return combo;
}

DvrSystemConfig* CSystemSetupPage::System() const
{
    DvrConfigBlock* block = ConfigBlock();
    // Null without a block; every handler checks for this before writing.
    return block ? &SystemConfig(*block) : nullptr;
}

bool CSystemSetupPage::Locked() const
{
    CAppDvrSession* session = SetupSession();
    return SystemPartLock(session ? session->GetDvrInfo() : nullptr);
}

QString CSystemSetupPage::ShownText(UINT id) const
{
    // An unknown id, or a control that is neither label, line edit nor combo (a checkbox, the
    // list), gives an empty string.
    QWidget* control = m_controls.value(id);
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    return QString();
}

QComboBox* CSystemSetupPage::Combo(UINT id) const
{
    // Null when the id is missing or is not a combo.
    return qobject_cast<QComboBox*>(m_controls.value(id));
}

// ---- Filling -----------------------------------------------------------------

void CSystemSetupPage::OnPageFill()
{
    // The titles are fitted after translation so their filled backgrounds match the translated
    // text. FillChoices then refills the lists and shows the values again.
    TranslateDialog(kTemplateId, this);
    for (UINT id : {4002u, 4024u, 4042u})
        FitWindowToText(m_controls.value(id), m_font);
    FillChoices();
    m_userGrid->Relabel();
}

void CSystemSetupPage::OnConfigBlockChanged()
{
    // The list gets the new block before it refills; the base class is told last.
    ShowValues();
    m_userGrid->RefreshRows();
    m_ipList->SetBlock(ConfigBlock());
    m_ipList->Refill();
    CRemoteSetupPage::OnConfigBlockChanged();
}

void CSystemSetupPage::FillChoices()
{
    const struct {
        UINT id;
        // Each list yields text and value pairs; the value is kept as item data for SelectValue
        // and OnChoice.
        QList<SystemChoice> (*choices)();
    } lists[] = {{kBroadcast, BroadcastChoices},     {kTimeZone, TimeZoneChoices},
                 {kDstZone, DstZoneChoices},         {kFileDelete, FileDeleteChoices},
                 {kAutoKeylock, KeylockChoices},     {kSerialDevice, SerialDeviceChoices},
                 {kSensorPort, SensorPortChoices}};
    for (const auto& list : lists) {
        QComboBox* combo = Combo(list.id);
        // Clearing drops the selection, so the ShowValues call after the loop selects the block's
        // values again.
        combo->clear();
        for (const SystemChoice& choice : list.choices())
            combo->addItem(choice.text, choice.value);
    }
    ShowValues();
}

void CSystemSetupPage::SelectValue(UINT id, int value)
{
    QComboBox* combo = Combo(id);
    // Matches by item data. An unknown value leaves the current item selected, which after a
    // refill is the first item; the block itself is not changed.
    const int index = combo->findData(value);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void CSystemSetupPage::SelectIndex(UINT id, int index)
{
    QComboBox* combo = Combo(id);
    // Selects by position; an index outside the list leaves the selection as it is.
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

void CSystemSetupPage::ShowValues()
{
    const DvrSystemConfig* system = System();
    if (!system)
        return;
    // While this is set, the address and text handlers ignore any signal raised by the writes
    // below.
    m_showing = true;
    // Some ids are read-only labels and others are line edits, so the lambda handles both kinds.
    auto setText = [&](UINT id, const QString& text) {
        if (auto* label = qobject_cast<QLabel*>(m_controls.value(id)))
            label->setText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(m_controls.value(id)))
            edit->setText(text);
    };
    setText(kNetworkType, LoadLangString(system->bootProtocol ? kStrDhcp : kStrStaticIp));
    setText(kIpAddress, FormatPaddedAddress(system->ipAddress));
    setText(kGateway, FormatPaddedAddress(system->gateway));
    setText(kSubnetMask, FormatPaddedAddress(system->subnetMask));
    setText(kRemoteMask, FormatPaddedAddress(system->remoteMask));
    setText(kNtpServer, DottedAddress(system->ntpServer));
    setText(kSmtpServer, DottedAddress(system->smtpServer));
    setText(kEmail, FromCodePage(system->email, int(DvrSystemConfig::kEmailChars)));
    setText(kSystemName, FromCodePage(system->systemName, int(DvrSystemConfig::kNameChars)));
    SelectValue(kBroadcast, system->broadcastBandwidth);
    SelectValue(kTimeZone, system->timeZone);
    SelectValue(kFileDelete, system->fileDelete);
    SelectValue(kAutoKeylock, system->autoKeylock);
    SelectIndex(kDstZone, system->dstZone);
    SelectIndex(kSerialDevice, system->serialDevice);
    SelectIndex(kSensorPort, system->sensorPort);
    setText(kPort, FormatPortPair(system->networkPort));
    setText(kSystemId, QString::number(system->systemId));
    static_cast<QCheckBox*>(m_controls.value(kHddSmart))->setChecked(system->hddSmart != 0);
    static_cast<QCheckBox*>(m_controls.value(kHddFailureStop))->setChecked(system->hddFailureStop != 0);
    m_showing = false;
}

// ---- Edits -------------------------------------------------------------------

void CSystemSetupPage::OnAddressEdited(UINT id)
{
    DvrSystemConfig* system = System();
    if (!system || Locked() || m_showing)
        return;
    const DWORD address = ParseAddress(ShownText(id));
    if (id == kNtpServer)
        system->ntpServer = address;
    else if (id == kSmtpServer)
        system->smtpServer = address;
}

void CSystemSetupPage::OnChoice(UINT id)
{
    DvrSystemConfig* system = System();
    QComboBox* combo = Combo(id);
    // currentIndex is -1 for an empty combo, so nothing is stored then.
    if (!system || !combo || Locked() || combo->currentIndex() < 0)
        return;
    // The item data is narrowed to the field's type. The time zone goes through int16_t, so
    // negative offsets keep their sign.
    const int value = combo->currentData().toInt();
    switch (id) {
    case kBroadcast: system->broadcastBandwidth = WORD(value); break;
    case kTimeZone: system->timeZone = std::int16_t(value); break;
    case kDstZone: system->dstZone = BYTE(value); break;
    case kFileDelete: system->fileDelete = WORD(value); break;
    case kAutoKeylock: system->autoKeylock = BYTE(value); break;
    case kSerialDevice: system->serialDevice = BYTE(value); break;
    case kSensorPort: system->sensorPort = BYTE(value); break;
    default: break;
    }
}

void CSystemSetupPage::OnTextDone(UINT id)
{
    DvrSystemConfig* system = System();
    if (!system || Locked() || m_showing)
        return;
    const QString text = ShownText(id);
    if (id == kEmail) {
        StoreDvrText(system->email, DvrSystemConfig::kEmailChars, text);
    } else if (id == kSystemName) {
        StoreDvrText(system->systemName, DvrSystemConfig::kNameChars, text);
    } else if (id == kSystemId) {
        bool ok = false;
        const int value = text.toInt(&ok);
        // Empty, non-numeric or out-of-range text leaves systemId unchanged, even though the field
        // still shows the typed text.
        if (ok && value >= 0 && value <= 99)
            system->systemId = BYTE(value);
    }
}

void CSystemSetupPage::OnCheck(UINT id)
{
    DvrSystemConfig* system = System();
    auto* check = qobject_cast<QCheckBox*>(m_controls.value(id));
    if (!system || !check || Locked())
        return;
    const BYTE on = check->isChecked() ? 1 : 0;
    if (id == kHddSmart)
        system->hddSmart = on;
    else if (id == kHddFailureStop)
        system->hddFailureStop = on;
}

LRESULT CSystemSetupPage::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // This message is swallowed and answered with 0; every other message goes to the base page.
    if (msg == UM_SETTING_CHANGED)
        return 0;
    return CRemoteSetupPage::OnMessage(msg, wParam, lParam);
}

void CSystemSetupPage::paintEvent(QPaintEvent*)
{
    PaintRemotePageBackground(this);
}
