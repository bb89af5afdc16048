// The remote-setup page Log Viewer: the DVR's system and event logs.
#pragma once

#include "remotesetup/CRemoteSetupPage.h"

class CDvrLogPage : public CRemoteSetupPage {
public:
    static constexpr int kPageIndex = 7;
    static constexpr int kTemplateId = 8200;

    CDvrLogPage() : CRemoteSetupPage(kPageIndex, kTemplateId) {}
};
