// The remote-setup page Record Setup: the recording of each camera.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

class CRecordSetupPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 1;
    static constexpr int kTemplateId = 4501;

    CRecordSetupPage() : CRemoteSetupPage(kPageIndex, kTemplateId) {}
};
