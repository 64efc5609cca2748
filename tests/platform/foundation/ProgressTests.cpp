/*
 * Checks a tree of progress objects in which a finished child credits its parent and a cancelled
 * parent cancels its descendants. Both run along the links made by addChild: counts go up,
 * cancellation goes down. The last test drives both at once from two threads.
 */
#include "platform/foundation/Progress.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::Progress;

TEST(Progress, ChildCompletionAdvancesParentByItsPendingUnits) {
    auto parent = Progress::withTotalUnitCount(10);
    auto first = Progress::withTotalUnitCount(100);
    auto second = Progress::withTotalUnitCount(1);
    // The second argument is in the parent's units, whatever the child's own total: 7 and 3 fill
    // the parent's 10.
    parent->addChild(first, 7);
    parent->addChild(second, 3);

    // A child that is half done adds nothing; the parent moves only when the child reaches its
    // total.
    first->setCompletedUnitCount(50);
    EXPECT_EQ(parent->completedUnitCount(), 0);
    first->setCompletedUnitCount(100);
    first->setCompletedUnitCount(100);  // finishing counts once
    EXPECT_EQ(parent->completedUnitCount(), 7);
    second->setCompletedUnitCount(1);
    EXPECT_EQ(parent->completedUnitCount(), 10);
    EXPECT_TRUE(parent->isFinished());

    // Zero of zero units does not count as finished.
    auto empty = Progress::withTotalUnitCount(0);
    EXPECT_FALSE(empty->isFinished());
}

TEST(Progress, CancellationReachesChildrenAddedBeforeAndAfter) {
    auto parent = Progress::withTotalUnitCount(2);
    auto before = Progress::withTotalUnitCount(1);
    auto grandchild = Progress::withTotalUnitCount(1);
    parent->addChild(before, 1);
    before->addChild(grandchild, 1);

    parent->cancel();
    EXPECT_TRUE(before->isCancelled());
    EXPECT_TRUE(grandchild->isCancelled());

    auto after = Progress::withTotalUnitCount(1);
    EXPECT_FALSE(after->isCancelled());
    // The parent was cancelled earlier, so adding the child is what passes the cancellation on.
    parent->addChild(after, 1);
    EXPECT_TRUE(after->isCancelled());

    auto unrelated = Progress::withTotalUnitCount(1);
    EXPECT_FALSE(unrelated->isCancelled());
}

TEST(Progress, CancelFromAnotherThreadWhileChildrenAreAddedAndAdvanced) {
    auto parent = Progress::withTotalUnitCount(1000);
    std::vector<std::shared_ptr<Progress>> children;
    for (int i = 0; i < 1000; ++i) children.push_back(Progress::withTotalUnitCount(1));

    std::thread worker([&] {
        for (auto& child : children) {
            parent->addChild(child, 1);
            child->setCompletedUnitCount(1);
            (void)child->isCancelled();
        }
    });
    // The cancel may fall before, between or after the additions. Children already added are
    // reached by cancel, later ones by addChild, so the checks after both joins hold for any
    // interleaving.
    std::thread canceller([&] { parent->cancel(); });
    worker.join();
    canceller.join();

    // Cancelling does not stop finished work from being counted.
    EXPECT_EQ(parent->completedUnitCount(), 1000);
    for (auto& child : children) EXPECT_TRUE(child->isCancelled());
}

}  // namespace
