// The remote-setup page Schedule Setup: the DVR's week schedule.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

class CWeekSchedulePage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 6;
    static constexpr int kTemplateId = 4506;

    CWeekSchedulePage() : CRemoteSetupPage(kPageIndex, kTemplateId) {}
};
