// The remote-setup page System Information: the DVR's model, versions, disks and status.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

class CSystemInfoPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 0;
    static constexpr int kTemplateId = 4500;

    CSystemInfoPage() : CRemoteSetupPage(kPageIndex, kTemplateId) {}
};
