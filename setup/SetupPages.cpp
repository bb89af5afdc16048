/*
 * Holds the table of setup pages in tree order and the single function that creates page objects.
 * kPages is indexed directly by SetupPageKind, so its rows must stay in the enum's order, and
 * callers of SetupPageAt must pass a kind from 0 to kSetupPageCount-1. Creation goes through a
 * replaceable factory kept in a function-local static. When a factory is set it makes every page;
 * otherwise the switch maps each kind to its page class.
 */
#include "setup/SetupPages.h"

#include "setup/CDvrRegistrationPage.h"
#include "setup/CFavoriteSetupPage.h"
#include "setup/CLogSearchPage.h"
#include "setup/CRotationPage.h"
#include "setup/CEventActionPage.h"
#include "setup/CImageOptionPage.h"
#include "setup/CMultiMonitorPage.h"
#include "setup/COptionPage.h"
#include "setup/CSetupPage.h"
#include "setup/CUserDvrPage.h"
#include "setup/CUserFavoritePage.h"
#include "setup/CUserPage.h"
#include "setup/CUserRotationPage.h"

namespace {

// Each row holds kind, label string, template, icon, manager-only and under-user; for example
// PAGE_USER_ROTATION uses template 4302, the same value as CUserRotationPage::kTemplateId.
const SetupPageInfo kPages[kSetupPageCount] = {
    {PAGE_DVR, 61212, 4104, 0, true, false},
    {PAGE_EVENT, 61216, 5549, 6, true, false},
    {PAGE_FAVORITE, 61213, 4106, 3, true, false},
    {PAGE_ROTATION, 61220, 4111, 4, true, false},
    {PAGE_USER, 61214, 4105, 1, true, false},
    {PAGE_USER_DVR, 61217, 4110, 0, true, true},
    {PAGE_USER_FAVORITE, 61218, 4305, 3, true, true},
    {PAGE_USER_ROTATION, 61219, 4302, 4, true, true},
    {PAGE_MULTI_MONITOR, 61215, 4112, 5, false, false},
    {PAGE_IMAGE_OPTIONS, 61221, 5556, 7, false, false},
    {PAGE_OPTION, 61258, 5597, 8, false, false},
    {PAGE_LOG, 61384, 5633, 9, true, false},
};

SetupPageFactory& Factory()
{
    // A function-local static is constructed on first use, so setting or reading the factory does
    // not depend on static initialization order.
    static SetupPageFactory factory;
    return factory;
}

}  // namespace

const SetupPageInfo& SetupPageAt(int kind)
{
    return kPages[kind];
}

void SetSetupPageFactory(SetupPageFactory factory)
{
    Factory() = std::move(factory);
}

CSetupPage* CreateSetupPage(SetupPageKind kind, QWidget* setupDialog)
{
    // An empty std::function tests false, so passing null to SetSetupPageFactory brings back the
    // switch below.
    if (Factory())
        return Factory()(kind, setupDialog);
    switch (kind) {
    case PAGE_DVR: return new CDvrRegistrationPage(setupDialog);
    case PAGE_EVENT: return new CEventActionPage(setupDialog);
    case PAGE_USER: return new CUserPage(setupDialog);
    case PAGE_USER_DVR: return new CUserDvrPage(setupDialog);
    case PAGE_USER_FAVORITE: return new CUserFavoritePage(setupDialog);
    case PAGE_USER_ROTATION: return new CUserRotationPage(setupDialog);
    case PAGE_LOG: return new CLogSearchPage(setupDialog);
    case PAGE_FAVORITE: return new CFavoriteSetupPage(setupDialog);
    case PAGE_ROTATION: return new CRotationPage(setupDialog);
    case PAGE_IMAGE_OPTIONS: return new CImageOptionPage(setupDialog);
    case PAGE_OPTION: return new COptionPage(setupDialog);
    case PAGE_MULTI_MONITOR: return new CMultiMonitorPage(setupDialog);
    default: break;
    }
    // Every kind has its page; a kind outside the list gets an empty one.
    return new CSetupPage(setupDialog, 0);
}
