// The pages of the setup dialog, in the order of its page tree, with what the
// tree shows of each, and the one place that creates a page object.
#pragma once

#include "platform/WinTypes.h"

#include <functional>

class CSetupPage;
class QWidget;

enum SetupPageKind : int {
    PAGE_DVR = 0,
    PAGE_EVENT,
    PAGE_FAVORITE,
    PAGE_ROTATION,
    PAGE_USER,
    PAGE_USER_DVR,
    PAGE_USER_FAVORITE,
    PAGE_USER_ROTATION,
    PAGE_MULTI_MONITOR,
    PAGE_IMAGE_OPTIONS,
    PAGE_OPTION,
    PAGE_LOG,
    kSetupPageCount
};

struct SetupPageInfo {
    SetupPageKind kind;
    UINT stringId;     // the label (LoadLangString)
    UINT templateId;   // the page's dialog template
    int icon;          // index into the page icons
    bool managerOnly;  // shown only to users with UserLevel bit 0
    bool underUser;    // a child of the "User" item
};

// The pages in tree order.
const SetupPageInfo& SetupPageAt(int kind);

// Creates the page object of a kind as a hidden child of the setup dialog.
// A kind outside the list gets an empty page.
CSetupPage* CreateSetupPage(SetupPageKind kind, QWidget* setupDialog);

// Replaces the page maker for this process (tests); null restores it.
using SetupPageFactory = std::function<CSetupPage*(SetupPageKind, QWidget*)>;
void SetSetupPageFactory(SetupPageFactory factory);
