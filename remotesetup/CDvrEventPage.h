// The remote-setup page Event Setup: the DVR's sensors, motion detection and event actions.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

class CDvrEventPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 3;
    static constexpr int kTemplateId = 4503;

    CDvrEventPage() : CRemoteSetupPage(kPageIndex, kTemplateId) {}
};
