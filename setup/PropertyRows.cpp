/*
 * Appends each row at the list's end, with the translated name in the first column, the value in
 * column 1 and the flags as item data.
 */
#include "setup/PropertyRows.h"

#include "controls/CPropertyListCtrl.h"
#include "lang/LanguageFile.h"

void AppendPropertyRows(CPropertyListCtrl& list, std::initializer_list<PropertyRow> rows)
{
    for (const PropertyRow& r : rows) {
        const int row = list.InsertItem(list.GetItemCount(), LoadLangString(r.nameId));
        list.SetItemText(row, 1, r.value);
        list.SetItemData(row, r.flags);
    }
}
