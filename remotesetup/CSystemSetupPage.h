// The remote-setup page System Setup: the network, time, name and option
// fields of the DVR's system part, the alarm-server list and the user
// authority grid. The DVR's own addressing (type, address, gateway, masks,
// port) is shown but not edited. Every change goes into the configuration
// block at once; with the system part locked the page is read-only.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

#include <QFont>
#include <QHash>

class CIpAddressList;
class CUserAuthorityGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
struct DvrSystemConfig;

class CSystemSetupPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 5;
    static constexpr int kTemplateId = 4505;
    // Controls.
    static constexpr UINT kNetworkType = 4004;
    static constexpr UINT kIpAddress = 4006;
    static constexpr UINT kGateway = 4008;
    static constexpr UINT kSubnetMask = 4010;
    static constexpr UINT kRemoteMask = 4012;
    static constexpr UINT kNtpServer = 4014;
    static constexpr UINT kSmtpServer = 4016;
    static constexpr UINT kEmail = 4018;
    static constexpr UINT kAlarmServers = 4020;
    static constexpr UINT kBroadcast = 4022;
    static constexpr UINT kPort = 4045;
    static constexpr UINT kTimeZone = 4026;
    static constexpr UINT kDstZone = 4028;
    static constexpr UINT kSystemName = 4030;
    static constexpr UINT kSystemId = 4032;
    static constexpr UINT kHddSmart = 4034;
    static constexpr UINT kHddFailureStop = 4047;
    static constexpr UINT kFileDelete = 4036;
    static constexpr UINT kAutoKeylock = 4038;
    static constexpr UINT kSerialDevice = 4040;
    static constexpr UINT kSensorPort = 4049;
    static constexpr UINT kUserGrid = 4043;

    CSystemSetupPage();
    ~CSystemSetupPage() override;

    CUserAuthorityGrid* UserGrid() const { return m_userGrid; }
    CIpAddressList* AlarmServerList() const { return m_ipList; }
    QWidget* Control(UINT id) const { return m_controls.value(id); }
    QString ShownText(UINT id) const;
    QComboBox* Combo(UINT id) const;

    // Refills the seven choice lists in the current language, then shows the values.
    void FillChoices();
    void ShowValues();

    // The handlers of the controls.
    void OnAddressEdited(UINT id);
    void OnChoice(UINT id);
    void OnTextDone(UINT id);
    void OnCheck(UINT id);

protected:
    void OnPageFill() override;
    void OnConfigBlockChanged() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    template <class T>
    T* Add(T* control, UINT id, const QRect& rect);
    QLabel* AddLabel(UINT id, const char* text, int x, int y);
    QComboBox* AddChoice(UINT id, const char* label, int x, int y);
    DvrSystemConfig* System() const;
    bool Locked() const;
    void SelectValue(UINT id, int value);
    void SelectIndex(UINT id, int index);

    QFont m_font;
    int m_model = 0;
    QHash<UINT, QWidget*> m_controls;
    CIpAddressList* m_ipList = nullptr;
    CUserAuthorityGrid* m_userGrid = nullptr;
    bool m_showing = false;
};
