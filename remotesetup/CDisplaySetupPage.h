// The remote-setup page Display Setup: the DVR's own screen.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

class CDisplaySetupPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 4;
    static constexpr int kTemplateId = 4504;

    CDisplaySetupPage() : CRemoteSetupPage(kPageIndex, kTemplateId) {}
};
