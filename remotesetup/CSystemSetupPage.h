// The remote-setup page System Setup: the DVR's system settings and its user authority grid.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

class CSystemSetupPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 5;
    static constexpr int kTemplateId = 4505;

    CSystemSetupPage() : CRemoteSetupPage(kPageIndex, kTemplateId) {}
};
