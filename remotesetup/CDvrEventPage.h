// The remote-setup page Event Setup: how the DVR reacts to its sensors, to
// motion and to other events, and where it sends e-mail and which numbers it
// dials. Five lists edit the camera part of the view's configuration block
// in place: the sensor grid, the motion grid, the ETC list, the e-mail and
// the dial-up list. The page shows no live picture; what its lists tell it
// (UM_SETTING_CHANGED) it ignores.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

#include <QFont>

class CDialUpList;
class CEmailAddressList;
class CEtcEventList;
class CMotionEventGrid;
class CSensorGridList;
class CSetupGrid;

class CDvrEventPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 3;
    static constexpr int kTemplateId = 4503;

    CDvrEventPage();
    ~CDvrEventPage() override;

    CSensorGridList* SensorGrid() const { return m_sensorGrid; }
    CMotionEventGrid* MotionGrid() const { return m_motionGrid; }
    CEtcEventList* EtcList() const { return m_etcList; }
    CEmailAddressList* EmailList() const { return m_emailList; }
    CDialUpList* DialUpList() const { return m_dialUpList; }

protected:
    void OnPageFill() override;
    void OnConfigBlockChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The five lists in their order on the page.
    CSetupGrid* List(int index) const;

    QFont m_font;
    CSensorGridList* m_sensorGrid = nullptr;
    CMotionEventGrid* m_motionGrid = nullptr;
    CEtcEventList* m_etcList = nullptr;
    CEmailAddressList* m_emailList = nullptr;
    CDialUpList* m_dialUpList = nullptr;
};
