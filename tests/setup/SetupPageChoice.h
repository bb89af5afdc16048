// Chooses a page of a running setup dialog as a click on its page-tree item
// does, by the item's label (a string id of the page tree).
#pragma once

#include "setup/CSetupDialog.h"

#include "lang/LanguageFile.h"

#include <gtest/gtest.h>

#include <vector>

inline void ChooseSetupPage(CSetupDialog& dialog, UINT stringId)
{
    CTreeCtrl& tree = dialog.PageTree();
    const QString label = LoadLangString(stringId);
    std::vector<HTREEITEM> items;
    for (HTREEITEM top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top)) {
        items.push_back(top);
        for (HTREEITEM child = tree.GetChildItem(top); child; child = tree.GetNextSiblingItem(child))
            items.push_back(child);
    }
    for (HTREEITEM item : items) {
        if (tree.GetItemText(item) == label) {
            tree.SelectItem(item);
            return;
        }
    }
    ADD_FAILURE() << "no page item " << stringId;
}
