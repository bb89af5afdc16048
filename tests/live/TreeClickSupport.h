// A real click of the mouse on an item of a tree control.
#pragma once

#include "TestUtil.h"
#include "controls/CTreeCtrl.h"

#include <QTest>
#include <gtest/gtest.h>

// A real click (or a click and a double click) of the mouse on an item of a
// tree, then the messages it caused.
inline void ClickTreeItem(CTreeCtrl& tree, HTREEITEM item, Qt::MouseButton button, bool twice)
{
    tree.EnsureVisible(item);
    QRect r;
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    QTest::mouseClick(tree.viewport(), button, {}, r.center());
    if (twice)
        QTest::mouseDClick(tree.viewport(), button, {}, r.center());
    PumpFor(20);
}
