// The remote-setup page Camera Setup: titles, picture settings and PTZ of each camera.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

class CCameraSetupPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 2;
    static constexpr int kTemplateId = 4502;

    CCameraSetupPage() : CRemoteSetupPage(kPageIndex, kTemplateId) {}
};
