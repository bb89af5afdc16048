// Work that must not be interrupted, also where it runs an event loop of its
// own (a question): a stop request that comes meanwhile is heard by the
// innermost open stretch at once, so that it can end its question, and is
// carried out once, after the outermost stretch has ended.
#include "platform/CTerminationSignals.h"
#include "platform/CUninterruptible.h"

#include "TestUtil.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

TEST(CUninterruptible, AStopRequestInsideEndsTheInnermostQuestionAndIsCarriedOutOnceAfterTheOutermost)
{
    int stops = 0;
    bool inside = false;
    bool stoppedInside = false;
    CTerminationSignals stopSignals([&](int) {
        ++stops;
        stoppedInside = stoppedInside || inside;
    });
    ASSERT_TRUE(stopSignals.IsInstalled());
    int outerHeard = 0, innerHeard = 0;
    {
        CUninterruptible outer;
        outer.SetOnDeferred([&] { ++outerHeard; });
        inside = true;
        {
            // A question whose loop runs until it is answered.
            CUninterruptible inner;
            QEventLoop question;
            inner.SetOnDeferred([&] {
                ++innerHeard;
                question.quit();
            });
            QTimer::singleShot(0, [] {
                std::raise(SIGTERM);
                std::raise(SIGTERM);
            });
            QTimer unanswered;
            QObject::connect(&unanswered, &QTimer::timeout, &question, &QEventLoop::quit);
            unanswered.start(15000);
            question.exec();
            EXPECT_TRUE(unanswered.isActive()) << "the stop request ended the question";
            EXPECT_TRUE(CUninterruptible::HasDeferred());
        }
        // Still inside the outer stretch: the event loop runs, the stop waits.
        PumpFor(50);
        EXPECT_EQ(stops, 0);
        inside = false;
    }
    ASSERT_TRUE(WaitUntil([&] { return stops > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(stoppedInside);
    EXPECT_EQ(innerHeard, 1);
    EXPECT_EQ(outerHeard, 0);
    EXPECT_FALSE(CUninterruptible::HasDeferred());
    EXPECT_FALSE(stopSignals.IsStopDeferred());
}
