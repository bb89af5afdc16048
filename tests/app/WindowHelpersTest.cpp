#include "app/CKUVApp.h"
#include "platform/CMessageTarget.h"
#include "services/AppGlobals.h"
#include "services/WindowHelpers.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Pumps again from inside a handler: the nested pump must return at once.
class Reentrant : public CMessageTarget {
public:
    int calls = 0;
    int seenAfterNestedPump = -1;

protected:
    LRESULT OnMessage(UINT, WPARAM, LPARAM) override
    {
        ++calls;
        if (calls == 1) {
            PumpMessages();
            seenAfterNestedPump = calls;
        }
        return 0;
    }
};

}  // namespace

TEST(WindowHelpers, PumpMessagesHandlesWaitingMessagesWithoutNesting)
{
    Reentrant target;
    target.PostMessage(WM_USER);
    target.PostMessage(WM_USER);
    target.PostMessage(WM_USER);
    PumpMessages();
    EXPECT_EQ(target.calls, 3);
    // The nested pump did not run the other two messages inside the first.
    EXPECT_EQ(target.seenAfterNestedPump, 1);
    PumpMessages();  // nothing waiting: returns at once
    EXPECT_EQ(target.calls, 3);
}

TEST(WindowHelpers, CreateChildDialogPlacesAndShows)
{
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    auto* dialog = new QWidget(nullptr, Qt::Dialog);
    EXPECT_EQ(CreateChildDialog(dialog, &parent, 10, 20, 110, 70), TRUE);
    EXPECT_EQ(dialog->parentWidget(), &parent);
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(dialog->geometry(), QRect(10, 20, 100, 50));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(CreateChildDialog(nullptr, &parent, 0, 0, 1, 1), TRUE);
}

TEST(AppGlobals, DialogFontAndListColors)
{
    DialogFontSpec = {QStringLiteral("Microsoft Sans Serif"), -13, 1};
    const QFont normal = MakeDialogFont();
    const QFont bold = MakeDialogFont(true);
    EXPECT_EQ(normal.pixelSize(), 13);
    EXPECT_EQ(normal.weight(), QFont::Normal);
    EXPECT_EQ(bold.weight(), QFont::Bold);

    const ListColors& c = GetListColors();
    EXPECT_EQ(c.SelectedTextColor, c.NormalBackColor);
    EXPECT_NE(c.SelectedBackColor, c.NormalBackColor);
    EXPECT_EQ(&GetListColors(), &c);  // read once
}

TEST(AppGlobals, EditionStampDecidesLiveUpdate)
{
    // This build is configured with the default stamp (0): live update allowed.
    EXPECT_TRUE(CheckVariantMarker());
    EXPECT_GE(GetPrimaryDisplayIndex(), 0);
}
