/*
 * Builds, starts and tears down the main skinned view, and carries the mechanics its other parts
 * lean on: skin controls made from the layout tables, the lock and hold of those controls, message
 * dispatch, painting, window dragging with monitor snapping, file drops and the joystick.
 * Construction only sets start values and publishes the view; OnInitialUpdate must run once
 * afterwards to create the controls, timers, event table and joystick, and it leaves everything
 * locked. OnMessage turns each numbered message into its handler, and SkinButton maps the same ids
 * onto the button members. LockControls, HoldControls and ReleaseControls share m_controlStates
 * and m_controlsHeld: a hold is undone only by ReleaseControls, which also opens the lock gate
 * again.
 */
#include "live/CKUVView.h"
#include "live/CSdlJoystickSource.h"
#include "live/CUiBusyHook.h"

#include "services/LiveLog.h"
#include "services/MonitorTable.h"
#include "services/ViewGlobals.h"
#include "services/ViewMessages.h"

#include "controls/ControlDefs.h"
#include "controls/ControlStrings.h"
#include "controls/ControlWindows.h"
#include "controls/SkinResources.h"
#include "lang/LanguageFile.h"
#include "platform/CShowHold.h"
#include "platform/AppFolder.h"
#include "platform/CProfile.h"
#include "platform/Picture.h"
#include "services/AppGlobals.h"
#include "update/LiveUpdate.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

using namespace view_layout;

// Set by the constructor; the destructor clears it only while it still points at the view being
// destroyed.
CKUVView* GlobalView = nullptr;

// m_paneLock is a reference, so it must be bound here to the lock CVideoPane::PaneLock() returns.
CKUVView::CKUVView(QWidget* parent) : QWidget(parent), m_paneLock(CVideoPane::PaneLock())
{
    m_clockDate = QDateTime::currentDateTime();
    // Every byte of the 25-entry pane order starts as 255, with m_paneOrderCount still 0.
    std::memset(m_paneOrder, 255, sizeof m_paneOrder);
    // Qt does not erase the background before a paint, so whatever OnDraw leaves unpainted keeps
    // its previous pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The skin rectangles of the layout tables assume this fixed size.
    setFixedSize(kViewWidth, kViewHeight);
    setFocusPolicy(Qt::StrongFocus);

    // The options and image options start empty; OnInitialUpdate loads the stored ones.
    GlobalOptions = OptionRecord{};
    const BYTE cleared[sizeof ImageOptions] = {};
    SetImageOptions(cleared);
    ClearTargetSessionLists();
    // Both globals are published before the update target is given the view's handle.
    GlobalView = this;
    GlobalViewState = this;
    SetUpdateTarget(GetSafeHwnd());
}

CKUVView::~CKUVView()
{
    // Nothing waits for an unlock that will not come.
    CShowHold::Drop();
    // The judge installed by OnInitialUpdate captures this view, so it is removed before any
    // member goes.
    CShowHold::SetJudge(nullptr);
    // A compaction stops between two steps; its copy goes.
    m_compactor.reset();
    // The clock and bit-rate timers started in OnInitialUpdate.
    KillTimer(kClockTimer);
    KillTimer(kBitRateTimer);
    // The favourite loader ends before the sessions it reaches go.
    StopFavoriteLoader();
    DestroyViewWindows();
    StopUpdateCheck();
    // The E-Map page gives its preview back while the sessions are there.
    DestroyEMapPage();
    // -1 deletes every session.
    DeleteSessions(-1);
    // Also quits the SDL joystick subsystem when OpenJoystick had started it.
    CloseJoystick();
    StopEventReceiver();
    m_eventListTable.Close();
    m_userModeTable.Close();
    // Only cleared while the slider class still names this view's handle, so another window's
    // registration is left alone.
    if (CSkinSliderCtrl::GetViewWindow() == GetSafeHwnd())
        CSkinSliderCtrl::SetViewWindow(0);
    if (GlobalView == this) {
        GlobalView = nullptr;
        GlobalViewState = nullptr;
    }
}

void CKUVView::OnInitialUpdate()
{
    // The return value (false when there is no option row) is not checked; SetImageOptions then
    // applies whatever ImageOptions holds.
    LoadGlobalOptions(ImageOptions);
    SetImageOptions(ImageOptions);
    CUiBusyHook::StartFromEnvironment();

    m_tip.Create(this);
    m_tip.SetNotifyWindow(GetSafeHwnd());
    setCursor(LoadSkinCursor(kViewCursor));
    m_frameTopBottom = LoadSkinBitmap(kFrameTopBottomBitmap);
    m_frameSides = LoadSkinBitmap(kFrameSidesBitmap);

    // The panes share one picture header; their size follows the split level.
    m_paneHeader = BITMAPINFOHEADER{};
    // Each pane is given its index and a pointer to the same header, which was zeroed just above.
    for (int k = 0; k < kPaneCount; ++k)
        m_panes[k].Create(UINT(k), this, &m_paneHeader);

    // View buttons, split, pane and camera buttons; panel tabs; tree tabs;
    // the volume slider; the provider logo.
    CSkinSliderCtrl::SetViewWindow(GetSafeHwnd());
    // Only the buttons whose parent is the view; the panel buttons need the mode panels, which are
    // created further down.
    CreateSkinButtons(false);
    // Indexes the member arrays by table position, so each table may hold no more entries than its
    // array: 3 panel tabs, 2 tree tabs, 4 function tabs.
    for (size_t k = 0; k < PanelTabs().size(); ++k) {
        const TabEntry& tab = PanelTabs()[k];
        m_panelTabs[k].Create(tab.rect, this, tab.bitmap, tab.message);
        m_panelTabs[k].Vertical = tab.vertical;
        // Only the tab of the current panel mode starts checked.
        m_panelTabs[k].SetCheck(int(k) == m_panelMode);
    }
    for (size_t k = 0; k < TreeTabs().size(); ++k) {
        const TabEntry& tab = TreeTabs()[k];
        m_treeTabs[k].Create(tab.rect, this, tab.bitmap, tab.message);
        m_treeTabs[k].SetCaption(LoadLangString(tab.captionId));
    }
    // Read before CreateSliders, which puts the volume slider at m_volume; 50 when the profile has
    // no value.
    m_volume = CProfile().GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Volume"), 50);
    ForgetEarlierSetup();
    CreateSliders(false);
    LoadLogo();

    // The mode panels with their tabs, buttons and sliders.
    for (int k = 0; k < 4; ++k)
        m_modePanels[k].Create(kModePanelRect, this, kModePanelBitmaps[k]);
    for (size_t k = 0; k < FunctionTabs().size(); ++k) {
        const TabEntry& tab = FunctionTabs()[k];
        m_functionTabs[k].Create(tab.rect, this, tab.bitmap, tab.message);
    }
    // The mode panels exist now, so ControlParent can return them as the parents of the panel
    // buttons and sliders.
    CreateSkinButtons(true);
    CreateSliders(true);

    RefreshTexts();
    // Function tab 2 (the one ControlTab returns) starts disabled; EnableUserControls repeats this
    // pattern at each login.
    m_functionTabs[0].Enable(true);
    m_functionTabs[1].Enable(true);
    m_functionTabs[2].Enable(false);
    m_functionTabs[3].Enable(true);
    for (CSkinButton* button : {&m_btnMaximize, &m_btnPrint, &m_btnSnapshot, &m_btnRemoteController, &m_btnMessage})
        button->Enable(false);

    // EnableUserControls(false) runs LockControls(true), which disables everything
    // LockableControls lists; About, Minimize, Exit and Login are not in that list and stay
    // usable.
    CreateTreePanel();
    EnableUserControls(false);
    // Posts the Login button's own message with the click code, so the automatic login runs from
    // the message loop as if the button had been clicked.
    if (GlobalOptions.m_AutoLogon & (kAutoLogonLoginBit | kAutoLogonAbnormalBit))
        PostMessage(3014, 3014, kSkinButtonClicked);

    m_eventSeekPosition = 0;
    m_eventCameraMask = 0;
    setAcceptDrops(true);

    for (CColorStatic* label : {&m_clockLabel, &m_bitRateLabel}) {
        // One construction for both labels; only the rectangle depends on which label it is.
        label->Create(QString(), SS_CENTER, label == &m_clockLabel ? kClockLabelRect : kBitRateLabelRect, this, kLabelControlId);
        label->SetColors(kLabelTextColor, kLabelBackColor);
        label->SetTextFont(QString::fromLatin1(kLabelFace), kLabelFontHeight);
        label->show();
    }
    // The tip texts use the clock label's font.
    m_tip.SetTipFont(m_clockLabel.GetTextFont());
    m_tip.update();

    SetTimer(kClockTimer, kClockTimerMs);
    SetTimer(kBitRateTimer, kBitRateTimerMs);
    // An application-wide filter, so the view's eventFilter sees events for every object of the
    // program.
    qApp->installEventFilter(this);
    // The gate is asked before the view's own filter.
    m_lockGate.SetFreeControls({&m_btnAbout, &m_btnMinimize, &m_btnExit, &m_btnLogin});
    m_lockGate.SetMoveHandle(this);
    m_lockGate.Install();
    // What the program would show by itself on the locked console waits.
    CShowHold::SetJudge([this](const QWidget* parent) { return m_lockGate.WouldHold(parent); });
    // The event receiver is started even when the table fails to open.
    OpenEventTable();
    OpenJoystick();
    WatchDisplayChanges();
}

QWidget* CKUVView::ControlParent(Parent parent)
{
    // Panel parents map to mode panels 0-3 in this order; any other value falls back to the view
    // itself.
    switch (parent) {
    case Parent::View:
        return this;
    case Parent::LivePanel:
        return &m_modePanels[0];
    case Parent::PlaybackPanel:
        return &m_modePanels[1];
    case Parent::ControlPanel:
        return &m_modePanels[2];
    case Parent::EventPanel:
        return &m_modePanels[3];
    }
    return this;
}

CSkinButton* CKUVView::SkinButton(UINT id)
{
    // Single ids are checked first, then the ranges, each offset into its array; for example 3018
    // gives m_splitButtons[3], and 3206 gives m_playbackButtons[kFirstTransport + 2]. Any id
    // outside these lists gives null.
    switch (id) {
    case 3002: return &m_btnAbout;
    case 3003: return &m_btnExit;
    case 3004: return &m_btnMaximize;
    case 3005: return &m_btnMinimize;
    case 3010: return &m_btnConfig;
    case 3011: return &m_btnPrint;
    case 3012: return &m_btnSnapshot;
    case 3013: return &m_btnRotationView;
    case 3014: return &m_btnLogin;
    case 3083: return &m_btnRemoteController;
    case 3101: return &m_btnPlayPause;
    case 3102: return &m_btnMessage;
    case 3212: return &m_playbackButtons[kFileList];
    case 3320: return &m_playbackButtons[kFileInformation];
    case 3213: return &m_playbackButtons[kDigitalSignature];
    case 3214: return &m_playbackButtons[kSegmentSave];
    case 3319: return &m_controlButtons[kLogViewer];
    case 3318: return &m_controlButtons[kConfigApply];
    case 3317: return &m_controlButtons[kConfigLoadSave];
    default: break;
    }
    // Each range's length matches its array: 6 split, 16 camera, 25 pane, 6 PTZ function and 8 pad
    // buttons.
    if (id >= 3015 && id <= 3020)
        return &m_splitButtons[id - 3015];
    if (id >= 3021 && id <= 3036)
        return &m_cameraButtons[id - 3021];
    if (id >= 3041 && id <= 3065)
        return &m_paneButtons[id - 3041];
    if (id >= 3103 && id <= 3108)
        return &m_ptzFunctionButtons[id - 3103];
    if (id >= 3110 && id <= 3117)
        return &m_ptzPad[id - 3110];
    // Eight transport buttons after the four named playback buttons fill the 12 slots.
    if (id >= 3204 && id <= 3211)
        return &m_playbackButtons[kFirstTransport + (id - 3204)];
    if (id >= 3310 && id <= 3316)
        return &m_controlButtons[kFirstSetupTab + (id - 3310)];
    return nullptr;
}

void CKUVView::CreateSkinButtons(bool panelButtons)
{
    for (const SkinButtonEntry& entry : SkinButtons()) {
        // With panelButtons false only the view's own entries are created, with true only those on
        // the mode panels.
        if ((entry.parent != Parent::View) != panelButtons)
            continue;
        CSkinButton* button = SkinButton(entry.id);
        // Table entries with no member behind them are skipped.
        if (!button)
            continue;
        // Every button reports to the view's handle and shares the view's balloon tip.
        button->Create(entry.rect, ControlParent(entry.parent), entry.id, entry.message, GetSafeHwnd(), &m_tip);
        if (!entry.enabled)
            button->Enable(false);
        if (!entry.visible)
            button->hide();
    }
    // The held-button repeat of the playback bar needs the shift presses.
    if (panelButtons)
        for (UINT id : {3206u, 3207u})
            SkinButton(id)->SendPressForToggle = true;
}

void CKUVView::CreateSliders(bool panelSliders)
{
    for (const SliderEntry& entry : Sliders()) {
        if ((entry.parent != Parent::View) != panelSliders)
            continue;
        // Any slider id other than 3082 (volume) and 3201 (time) is taken as the speed slider.
        CSkinSliderCtrl* slider = entry.id == 3082 ? &m_volumeSlider : entry.id == 3201 ? &m_timeSlider : &m_speedSlider;
        slider->Create(entry.id, entry.size, entry.position, ControlParent(entry.parent), SW_SHOW);
        slider->SetRange(entry.minimum, entry.maximum);
        // The time slider always starts at 80; the speed slider starts at m_playbackSpeed, which
        // defaults to 5.
        slider->SetPos(entry.id == 3082 ? m_volume : entry.id == 3201 ? 80 : m_playbackSpeed, true);
        m_tip.AddTool(slider, LoadControlString(entry.id), entry.id);
    }
}

void CKUVView::LoadLogo()
{
    const QString path = GetAppFolder() + QStringLiteral("Language/provider.bmp");
    // Without the file m_logo stays null and OnDraw draws no logo.
    if (QFile::exists(path))
        m_logo = LoadBitmapResource(path);
}

void CKUVView::RefreshTexts()
{
    for (size_t k = 0; k < PanelTabs().size(); ++k)
        m_panelTabs[k].SetCaption(LoadLangString(PanelTabs()[k].captionId));
    for (size_t k = 0; k < FunctionTabs().size(); ++k)
        m_functionTabs[k].SetCaption(LoadLangString(FunctionTabs()[k].captionId));
    // The labels of the tree tabs are language texts as well.
    for (size_t k = 0; k < TreeTabs().size(); ++k)
        m_treeTabs[k].SetCaption(LoadLangString(TreeTabs()[k].captionId));
    // Repaints the view after the captions change.
    update();
}

void CKUVView::EnableUserControls(bool enable)
{
    // The tree panel window may not exist yet.
    if (m_treePanelWindow)
        m_treePanelWindow->setEnabled(enable);
    // Unlocking runs ReleaseControls(false), which enables every saved control; the lines below
    // then disable again what a fresh login must not offer.
    LockControls(!enable);
    if (enable) {
        m_functionTabs[0].Enable(true);
        m_functionTabs[1].Enable(true);
        m_functionTabs[2].Enable(false);
        m_functionTabs[3].Enable(true);
        for (CSkinButton* button : {&m_btnMaximize, &m_btnPrint, &m_btnSnapshot, &m_btnRemoteController})
            button->Enable(false);
    }
    // Reset whether locking or unlocking: no function mode, no split level, no split side.
    m_functionMode = -1;
    m_splitLevelIndex = -1;
    m_splitSide = 0;
    m_btnRemoteController.Enable(false);
}

std::vector<ControlStateEntry> CKUVView::LockableControls()
{
    std::vector<ControlStateEntry> controls;
    // Buttons record their current check state; the sliders and windows below record false.
    auto button = [&](CSkinButtonBase& b, ControlStateEntry::Kind kind) { controls.push_back({&b, kind, b.GetCheck() != 0}); };
    for (CTextSkinButton& tab : m_treeTabs)
        button(tab, ControlStateEntry::TextSkinButton);
    for (CTextSkinButton& tab : m_panelTabs)
        button(tab, ControlStateEntry::TextSkinButton);
    for (CTextSkinButton& tab : m_functionTabs)
        button(tab, ControlStateEntry::TextSkinButton);
    for (CSkinButton* b : {&m_btnMaximize, &m_btnConfig, &m_btnPrint, &m_btnSnapshot, &m_btnRotationView})
        button(*b, ControlStateEntry::SkinButton);
    for (CSkinButton& b : m_splitButtons)
        button(b, ControlStateEntry::SkinButton);
    for (CSkinButton& b : m_paneButtons)
        button(b, ControlStateEntry::SkinButton);
    for (CSkinButton& b : m_cameraButtons)
        button(b, ControlStateEntry::SkinButton);
    for (CSkinButton* b : {&m_btnRemoteController, &m_btnPlayPause, &m_btnMessage})
        button(*b, ControlStateEntry::SkinButton);
    for (CSkinButton& b : m_ptzFunctionButtons)
        button(b, ControlStateEntry::SkinButton);
    for (CSkinButton& b : m_ptzPad)
        button(b, ControlStateEntry::SkinButton);
    for (CSkinButton& b : m_playbackButtons)
        button(b, ControlStateEntry::SkinButton);
    for (CSkinButton& b : m_controlButtons)
        button(b, ControlStateEntry::SkinButton);
    for (CSkinSliderCtrl* slider : {&m_timeSlider, &m_speedSlider, &m_volumeSlider})
        controls.push_back({slider, ControlStateEntry::Slider, false});
    for (CVideoPane& pane : m_panes)
        controls.push_back({&pane, ControlStateEntry::PlainWindow, false});
    if (m_emapPage)
        AddPageControls(*m_emapPage, controls);
    // A page over the panes (Control's setup pages, the Event Information
    // page) is held as a whole: whatever it makes meanwhile is held too.
    if (m_openPage)
        controls.push_back({m_openPage, ControlStateEntry::PlainWindow, false});
    return controls;
}

void CKUVView::AddPageControls(QWidget& page, std::vector<ControlStateEntry>& controls)
{
    // The page's own buttons, sliders and video panes (its preview): the
    // page asks them as it likes, a lock holds them with the view's.
    for (QWidget* child : page.findChildren<QWidget*>()) {
        if (auto* b = dynamic_cast<CSkinButtonBase*>(child))
            controls.push_back({b, ControlStateEntry::SkinButton, b->GetCheck() != 0});
        else if (dynamic_cast<CSkinSliderCtrl*>(child))
            controls.push_back({child, ControlStateEntry::Slider, false});
        else if (dynamic_cast<CVideoPane*>(child))
            controls.push_back({child, ControlStateEntry::PlainWindow, false});
    }
}

void CKUVView::HoldPageControls(QWidget& page)
{
    // Outside a hold there is nothing to join, so the page's controls are left as they are.
    if (!m_controlsHeld)
        return;
    std::vector<ControlStateEntry> controls;
    AddPageControls(page, controls);
    HoldEntries(controls);
    // Appended, so the ReleaseControls that ends the hold restores these along with the view's.
    m_controlStates.insert(m_controlStates.end(), controls.begin(), controls.end());
}

void CKUVView::HoldOpenPage(QWidget& page)
{
    if (!m_controlsHeld)
        return;
    page.setEnabled(false);
    m_controlStates.push_back({&page, ControlStateEntry::PlainWindow, false});
}

void CKUVView::ForgetPageControls(QWidget& page)
{
    // Drops the entries of controls inside the page, so a release does not reach widgets the page
    // takes with it.
    std::erase_if(m_controlStates, [&](const ControlStateEntry& entry) { return page.isAncestorOf(entry.control); });
}

void CKUVView::LockControls(bool lock)
{
    if (!lock) {
        ReleaseControls(false);
        return;
    }
    // A fresh snapshot replaces any earlier list; disabling here does not set m_controlsHeld, so
    // ReleaseControls later enables these and restores their saved check states.
    m_controlStates = LockableControls();
    for (const ControlStateEntry& entry : m_controlStates) {
        if (!entry.control)
            continue;
        switch (entry.kind) {
        case ControlStateEntry::TextSkinButton:
        // TextSkinButton and SkinButton entries are both treated as CSkinButtonBase.
        case ControlStateEntry::SkinButton: static_cast<CSkinButtonBase*>(entry.control.data())->Enable(false); break;
        case ControlStateEntry::Slider: static_cast<CSkinSliderCtrl*>(entry.control.data())->Enable(false); break;
        case ControlStateEntry::PlainWindow: entry.control->setEnabled(false); break;
        }
    }
}

void CKUVView::HoldControls()
{
    // A pad button the stick holds down lets go (its stop goes out) first.
    ReleaseJoystickPad();
    // Whatever asks a held control meanwhile (a DVR that logs in again, an
    // event, a timer) only changes what it shows after the lock.
    m_controlStates = LockableControls();
    // Set before the entries are held and the gate is closed, so HoldPageControls and HoldOpenPage
    // join this hold.
    m_controlsHeld = true;
    HoldEntries(m_controlStates);
    m_lockGate.Close();
}

void CKUVView::HoldEntries(const std::vector<ControlStateEntry>& controls)
{
    for (const ControlStateEntry& entry : controls) {
        if (!entry.control)
            continue;
        switch (entry.kind) {
        case ControlStateEntry::TextSkinButton:
        case ControlStateEntry::SkinButton: static_cast<CSkinButtonBase*>(entry.control.data())->Hold(); break;
        case ControlStateEntry::Slider: static_cast<CSkinSliderCtrl*>(entry.control.data())->Hold(); break;
        // A plain window cannot be held, so it is only disabled.
        case ControlStateEntry::PlainWindow: entry.control->setEnabled(false); break;
        }
    }
}

void CKUVView::ReleaseControls(bool asAsked)
{
    for (const ControlStateEntry& entry : m_controlStates) {
        if (!entry.control)
            continue;
        switch (entry.kind) {
        case ControlStateEntry::TextSkinButton:
        case ControlStateEntry::SkinButton: {
            auto* button = static_cast<CSkinButtonBase*>(entry.control.data());
            // Held controls come from HoldControls and leave with Release(!asAsked); the rest were
            // only disabled by LockControls and get back their saved check state.
            if (button->IsHeld()) {
                button->Release(!asAsked);
            } else {
                button->Enable(true);
                button->SetCheck(entry.checked);
            }
            break;
        }
        case ControlStateEntry::Slider: {
            auto* slider = static_cast<CSkinSliderCtrl*>(entry.control.data());
            if (slider->IsHeld())
                slider->Release(!asAsked);
            else
                slider->Enable(true);
            break;
        }
        case ControlStateEntry::PlainWindow:
            entry.control->setEnabled(true);
            break;
        }
    }
    // The list empties and the gate opens even when ReleaseControls ends only a
    // LockControls(true), not a hold.
    m_controlStates.clear();
    m_controlsHeld = false;
    m_lockGate.Open();
}

std::vector<QWidget*> CKUVView::ControlsEnabledWhileLocked()
{
    std::vector<QWidget*> enabled;
    // Nothing is collected outside a hold.
    if (!m_controlsHeld)
        return enabled;
    if (m_treePanelWindow && m_treePanelWindow->isEnabled())
        enabled.push_back(m_treePanelWindow);
    for (QWidget* child : findChildren<QWidget*>()) {
        const bool control = dynamic_cast<CSkinButtonBase*>(child) || dynamic_cast<CSkinSliderCtrl*>(child) ||
                             dynamic_cast<CVideoPane*>(child);
        // Only enabled buttons, sliders and panes that are not among the four free buttons are
        // listed.
        if (control && child->isEnabled() && !IsFreeWhileLocked(child))
            enabled.push_back(child);
    }
    return enabled;
}

void CKUVView::OpenEventTable()
{
    const HRESULT hr = m_eventListTable.Open();
    if (FAILED(hr))
        qCWarning(lcLive, "the event list of %s cannot be opened (0x%08x); events are not listed", EVENT_DB_FILE, unsigned(hr));
    StartEventReceiver();
}

void CKUVView::OpenJoystick()
{
    // SDL must leave the process's signals alone (the program handles its own).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // On failure m_joystickSubsystem stays false, so CloseJoystick does not quit a subsystem that
    // never started.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return;
    m_joystickSubsystem = true;
    // The first joystick that opens; its axes read -32768..32767, which the
    // poll scales to -1000..1000.
    for (int i = 0; i < SDL_NumJoysticks() && !m_joystick; ++i)
        m_joystick = SDL_JoystickOpen(i);
    // With no joystick opened the subsystem is quit again at once, and no poll timer runs.
    if (!m_joystick) {
        CloseJoystick();
        return;
    }
    m_joystickSource = std::make_unique<CSdlJoystickSource>(m_joystick);
    // The poll runs every kJoystickTimerMs (200 ms).
    SetTimer(kJoystickTimer, kJoystickTimerMs);
}

void CKUVView::CloseJoystick()
{
    if (m_joystick) {
        // The timer goes first so no poll reads a source that is gone; the source, built from
        // m_joystick, goes before SDL closes the joystick.
        KillTimer(kJoystickTimer);
        m_joystickSource.reset();
        SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
    }
    // Each half checks its own flag, so a second call does nothing.
    if (m_joystickSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        m_joystickSubsystem = false;
    }
}

void CKUVView::RepaintExitButton()
{
    m_btnExit.update();
}

void CKUVView::LogoutForExit(bool passwordGiven)
{
    // Locked, and ended without the password (a stop request from the
    // session or a reboot, automatic exit): the user stays marked locked, as
    // after a crash, and the next start asks for the password whatever the
    // automatic logins say. The session ends all the same: its logout row is
    // written as at every end.
    if (m_loginState == 2 && !passwordGiven) {
        if (!MarkLocked(m_userIndex))
            qCWarning(lcLive, "the lock of user %d cannot be kept: the next start may log in by itself", m_userIndex);
        // Only the logout row is written; SetLoginUser is not called, so the locked mark set above
        // is not cleared.
        WriteLoginRow(false);
        return;
    }
    // Nobody logged in since a start that asked for the password of a lock
    // an earlier run left: that lock stands for the next start too.
    if (m_userIndex < 0 && FindLockedUser() >= 0)
        return;
    // Otherwise SetLoginUser(…, false) clears every user's marks and writes the logout row while a
    // user index is set.
    SetLoginUser(m_userIndex, false);
}

void CKUVView::OnAbout(LPARAM event)
{
    // The press report and any other event code are ignored; only the click opens the dialog.
    if (event != kSkinButtonClicked)
        return;
    // The opener lives for the whole dialog run and is destroyed when OnAbout returns.
    const CLockInputGate::Opener opener(m_lockGate);
    RunAboutDialog();
    // The button is unchecked afterwards so it does not stay shown down.
    m_btnAbout.SetCheck(false);
}

void CKUVView::OnExit(LPARAM event)
{
    // The button also reports its press; the window closes on the click.
    if (event != kSkinButtonClicked)
        return;
    QWidget* frame = window();
    // When the view is itself the top-level window nothing is posted.
    if (frame != this)
        ::PostMessage(HwndOf(frame), WM_CLOSE, 0, 0);
}

LRESULT CKUVView::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_TIMER:
        // Every message the switch handles returns 0, and so does every unknown one.
        OnTimer(UINT(wParam));
        return 0;
    case WM_NOTIFY:
        // Only notifications carrying the balloon-text code reach the slider handler; a null
        // lParam is ignored.
        if (lParam && reinterpret_cast<const NotifyHeader*>(lParam)->code == UMN_BALLOON_TEXT)
            OnSliderBalloonText(reinterpret_cast<const BalloonTextRequest*>(lParam));
        return 0;
    case UM_PTZ_CONTROLS:
        OnPtzControls(wParam != 0);
        return 0;
    case UM_SESSION_RESULT:
        OnSessionResult(wParam, lParam);
        return 0;
    case UM_SAVE_USER_MODE:
        OnSaveUserMode(lParam);
        return 0;
    case UM_RESTORE_SPLIT:
        OnRestoreSplit(int(wParam));
        return 0;
    case UM_SHOW_SINGLE_CAMERA:
        ShowSingleCamera(int(wParam));
        return 0;
    case UM_UPDATE_AVAILABLE:
        OnUpdateAvailable();
        return 0;
    case UM_PLAY_RECORDED_FILE:
        OnPlayRecordedFile();
        return 0;
    case UM_PLAYBACK_POSITION:
        OnPlaybackPosition(int(wParam), int(lParam));
        return 0;
    case UM_PLAYBACK_STOPPED:
        OnPlaybackStopped(DWORD(wParam), DWORD(lParam));
        return 0;
    case UM_BACKUP_STATUS:
        OnBackupStatus(int(wParam), int(lParam));
        return 0;
    case UM_VIEW_SELECT_NODE:
        OnSelectNode(reinterpret_cast<TreeItemData*>(wParam), int(lParam));
        return 0;
    case UM_MONITOR_CLOSED:
        OnMonitorClosed(int(wParam));
        return 0;
    case WM_DISPLAYCHANGE:
        OnDisplayChange();
        return 0;
    case UM_SHOW_CAMERAS:
        OnShowCameras(DWORD(wParam), int(lParam));
        return 0;
    case 3002: OnAbout(lParam); return 0;
    case 3003: OnExit(lParam); return 0;
    case 3004: OnMaximize(lParam); return 0;
    case 3005: OnMinimize(lParam); return 0;
    case 3010: OnSetupButton(); return 0;
    case 3011: OnPrint(lParam); return 0;
    case 3012: OnSnapshot(lParam); return 0;
    case 3013: OnRotationView(lParam); return 0;
    case 3014: OnLoginButton(); return 0;
    case 3082: OnVolumeSlider(); return 0;
    case 3083: OnRemoteController(lParam); return 0;
    case 3090: OnViewScreen(); return 0;
    case 3091: OnEMapScreen(); return 0;
    case 3092: OnEventInformation(); return 0;
    case 3101: OnPlayPause(lParam); return 0;
    case 3102: OnMessageButton(lParam); return 0;
    // The eight pad buttons share message 3110 and the playback bar shares 3208, with the button
    // id in wParam.
    case 3110: OnPtzPad(UINT(wParam), lParam); return 0;
    case 3201: OnTimeSlider(); return 0;
    case 3202: OnSpeedSlider(); return 0;
    case 3208: OnPlaybackBarButton(UINT(wParam), lParam); return 0;
    case 3212: OnFileList(lParam); return 0;
    case 3317: OnConfigLoadSave(lParam); return 0;
    case 3318: OnConfigApply(lParam); return 0;
    // 3319 and the range 3310-3316 all go to OnSetupTab with the id itself.
    case 3319: OnSetupTab(msg); return 0;
    case 3401:
    case 3402: OnTreeTab(msg); return 0;
    default: break;
    }
    // Ranged messages pass their offset: for example 3073 gives function mode 2 and 3050 gives
    // pane 9.
    if (msg >= 3015 && msg <= 3020)
        OnSplitButton(msg);
    else if (msg >= 3021 && msg <= 3036)
        OnCameraButton(int(msg - 3021));
    else if (msg >= 3041 && msg <= 3065)
        OnPaneButton(int(msg - 3041));
    else if (msg >= 3071 && msg <= 3074)
        OnFunctionTab(int(msg - 3071));
    else if (msg >= 3103 && msg <= 3108)
        OnPtzFunction(msg, lParam);
    else if (msg >= 3310 && msg <= 3316)
        OnSetupTab(msg);
    return 0;
}

void CKUVView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OnDraw(painter);
}

void CKUVView::OnDraw(QPainter& painter)
{
    painter.drawImage(kLeftStripAt, m_frameSides, kLeftStripSource);
    painter.drawImage(kRightStripAt, m_frameSides, kRightStripSource);
    painter.drawImage(kTopStripAt, m_frameTopBottom, kTopStripSource);
    painter.drawImage(kBottomStripAt, m_frameTopBottom, kBottomStripSource);
    if (!m_logo.isNull())
        painter.drawImage(kLogoRect.topLeft(), m_logo, QRect(QPoint(0, 0), kLogoRect.size()));

    painter.fillRect(kPaneArea, ColorFromRef(kPaneAreaColor));
    const int s = m_splitSide;
    // Only split sides 1-5 draw a grid; any other value leaves the pane area as a plain fill.
    if (s < 1 || s > 5)
        return;
    const PaneGrid& g = PaneLayoutTable(s);
    QPen pen(ColorFromRef(kGridColor), kGridPenWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // s + 1 lines each way, one cell plus 2 pixels apart: with s = 2, g.x = 0 and g.width = 100
    // the vertical lines fall at x = 1, 103 and 205, and the horizontal lines run from 0 to 205.
    for (int k = 0; k <= s; ++k) {
        const int y = g.y + 1 + k * (g.height + 2);
        painter.drawLine(g.x, y, g.x + 1 + s * (g.width + 2), y);
        const int x = g.x + 1 + k * (g.width + 2);
        painter.drawLine(x, g.y + 1, x, g.y + 1 + s * (g.height + 2));
    }
}

QRect CKUVView::SnapToMonitors(QRect rect)
{
    // Each edge in turn, left, top, right, bottom, shifting the whole window.
    auto snap = [&rect](const QRect& area) {
        // Edges within kSnapDistance (12) snap: a left edge at 8 over an area starting at 0
        // differs by 8, so the window moves to 0.
        if (std::abs(rect.left() - area.left()) < kSnapDistance)
            rect.moveLeft(area.left());
        if (std::abs(rect.top() - area.top()) < kSnapDistance)
            rect.moveTop(area.top());
        // The right and bottom edges are taken as x + width and y + height, one past the last
        // pixel, so they match an area's edge computed the same way.
        const int right = rect.x() + rect.width(), areaRight = area.x() + area.width();
        if (std::abs(right - areaRight) < kSnapDistance)
            rect.translate(areaRight - right, 0);
        const int bottom = rect.y() + rect.height(), areaBottom = area.y() + area.height();
        if (std::abs(bottom - areaBottom) < kSnapDistance)
            rect.translate(0, areaBottom - bottom);
    };
    // Only monitors whose rectangle holds the window's top-left corner are used; their work area
    // is snapped to first, then the full monitor rectangle, which may move the window again.
    for (int i = 0; i < MonitorTable.count; ++i) {
        if (!MonitorTable.rects[i].contains(rect.topLeft()))
            continue;
        snap(MonitorTable.workAreas[i]);
        snap(MonitorTable.rects[i]);
    }
    return rect;
}

void CKUVView::mousePressEvent(QMouseEvent* event)
{
    // Presses on the skin or on a label reach here; controls keep their own.
    if (event->button() != Qt::LeftButton || m_dragging)
        return;
    // The drag starts from the pointer's global position and the frame's top-left corner at the
    // moment of the press.
    m_dragOrigin = event->globalPosition().toPoint();
    m_dragFrameOrigin = window()->frameGeometry().topLeft();
    m_dragging = 1;
    // Grabbing the mouse keeps the moves arriving even when the pointer leaves the view.
    grabMouse();
}

void CKUVView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    QWidget* frame = window();
    QRect moved = frame->frameGeometry();
    // New top-left = frame origin + pointer offset: frame at (100,100), press at (500,300),
    // pointer now at (520,310) gives (120,110) before snapping.
    moved.moveTopLeft(m_dragFrameOrigin + (event->globalPosition().toPoint() - m_dragOrigin));
    moved = SnapToMonitors(moved);
    frame->move(moved.topLeft());
    frame->update();
}

void CKUVView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    // Releases the mouse grab taken at the press.
    m_dragging = 0;
    releaseMouse();
}

void CKUVView::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag that carries URLs is accepted here; non-local URLs are filtered out at the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CKUVView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    // A drop with no local file is neither accepted nor passed on.
    if (!paths.isEmpty()) {
        event->acceptProposedAction();
        OnDropFiles(paths);
    }
}
