/*
 * Creates a page object from its tab index. Each case matches a page class's own kPageIndex
 * constant, so the mapping lives in those classes, and every call returns a new object.
 */
#include "remotesetup/RemoteSetupPages.h"

#include "remotesetup/CCameraSetupPage.h"
#include "remotesetup/CDisplaySetupPage.h"
#include "remotesetup/CDvrEventPage.h"
#include "remotesetup/CDvrLogPage.h"
#include "remotesetup/CRecordSetupPage.h"
#include "remotesetup/CSystemInfoPage.h"
#include "remotesetup/CSystemSetupPage.h"
#include "remotesetup/CWeekSchedulePage.h"

CRemoteSetupPage* NewRemoteSetupPage(int pageIndex)
{
    switch (pageIndex) {
    case CSystemInfoPage::kPageIndex: return new CSystemInfoPage;
    case CRecordSetupPage::kPageIndex: return new CRecordSetupPage;
    case CCameraSetupPage::kPageIndex: return new CCameraSetupPage;
    case CDvrEventPage::kPageIndex: return new CDvrEventPage;
    case CDisplaySetupPage::kPageIndex: return new CDisplaySetupPage;
    case CSystemSetupPage::kPageIndex: return new CSystemSetupPage;
    case CWeekSchedulePage::kPageIndex: return new CWeekSchedulePage;
    case CDvrLogPage::kPageIndex: return new CDvrLogPage;
    // Any other index, negative included, yields null, which callers must check.
    default: return nullptr;
    }
}
