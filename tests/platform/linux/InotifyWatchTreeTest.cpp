/*
 * Checks InotifyWatchTree, a tree of integer-keyed nodes that each carry a name, a parent and a
 * second number. Relative paths are built from those names and follow a node when it is moved.
 * Nodes dropped by a move over a sibling or by forget report their keys into a caller's vector.
 * Negative "blind" keys are counted until rekey gives the node a real one. A node that is cut off
 * stays out of the tree until a move attaches it again. Each test starts from a fixture holding a
 * top node with key 1.
 */
#include "platform/linux/InotifyWatchTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using s::platform::linux_impl::InotifyWatchTree;
using Node = InotifyWatchTree::Node;

class InotifyWatchTreeTest : public testing::Test {
protected:
    // relativePath fills a caller-owned string, so each call here gets an empty buffer of its own.
    std::string pathOf(const Node* node) const
    {
        std::string out;
        return tree.relativePath(node, out);
    }

    InotifyWatchTree tree;
    // Members are initialized in declaration order, so tree must stay declared before top for
    // setTop to run on a built tree.
    Node* top = tree.setTop(1, 100);
    // Collects the keys the tree reports as dropped by add, move and forget; a test clears it
    // before checking a later step.
    std::vector<int> forgotten;
};

TEST_F(InotifyWatchTreeTest, ARenamedDirectoryTakesItsDescendantsAlong)
{
    Node* a = tree.add(2, top, "a", 200, forgotten);
    Node* b = tree.add(3, a, "b", 300, forgotten);
    Node* c = tree.add(4, b, "c", 400, forgotten);
    EXPECT_EQ(pathOf(c), "a/b/c");
    // The top node's path is empty, so paths below it have no leading separator.
    EXPECT_EQ(pathOf(top), "");
    tree.move(a, top, "renamed", forgotten);
    EXPECT_EQ(pathOf(c), "renamed/b/c");
    EXPECT_EQ(tree.child(top, "a"), nullptr);
    EXPECT_EQ(tree.child(top, "renamed"), a);
    // Lifting b out from under a shortens c's path. c stays below b but is no longer below a.
    tree.move(b, top, "up", forgotten);
    EXPECT_EQ(pathOf(c), "up/c");
    EXPECT_TRUE(forgotten.empty());
    EXPECT_TRUE(InotifyWatchTree::isBelow(c, b));
    EXPECT_FALSE(InotifyWatchTree::isBelow(c, a));
}

TEST_F(InotifyWatchTreeTest, ReplacedAndForgottenNodesGiveTheirKeys)
{
    Node* a = tree.add(2, top, "a", 200, forgotten);
    tree.add(3, a, "inner", 300, forgotten);
    Node* b = tree.add(4, top, "b", 400, forgotten);
    // A directory renamed over another replaces it, with all below it.
    tree.move(b, top, "a", forgotten);
    // Only which keys were reported is checked, not their order.
    std::sort(forgotten.begin(), forgotten.end());
    EXPECT_EQ(forgotten, (std::vector<int>{2, 3}));
    EXPECT_EQ(tree.find(2), nullptr);
    EXPECT_EQ(tree.find(3), nullptr);
    EXPECT_EQ(tree.child(top, "a"), b);
    forgotten.clear();
    tree.forget(b, forgotten);
    EXPECT_EQ(forgotten, std::vector<int>{4});
    // Only the top node is left.
    EXPECT_EQ(tree.size(), 1u);
}

TEST_F(InotifyWatchTreeTest, BlindNodesAreCountedAndTakeTheirWatchLater)
{
    // blindKey hands out distinct negative keys, for nodes that have no watch yet.
    const int firstKey = tree.blindKey();
    const int secondKey = tree.blindKey();
    EXPECT_LT(firstKey, 0);
    EXPECT_NE(firstKey, secondKey);
    Node* blind = tree.add(firstKey, top, "blind", 200, forgotten);
    tree.add(secondKey, blind, "below", 300, forgotten);
    EXPECT_TRUE(blind->blind());
    EXPECT_EQ(tree.blindCount(), 2u);
    // Only the rekeyed node leaves the blind count, and its child keeps its path.
    tree.rekey(blind, 7);
    EXPECT_FALSE(blind->blind());
    EXPECT_EQ(tree.find(7), blind);
    EXPECT_EQ(tree.find(firstKey), nullptr);
    EXPECT_EQ(tree.blindCount(), 1u);
    EXPECT_EQ(pathOf(tree.find(secondKey)), "blind/below");
    tree.forget(blind, forgotten);
    EXPECT_EQ(tree.blindCount(), 0u);
}

TEST_F(InotifyWatchTreeTest, ANodeCutOffLiesOutsideUntilItIsAttachedAgain)
{
    Node* a = tree.add(2, top, "a", 200, forgotten);
    Node* inner = tree.add(3, a, "inner", 300, forgotten);
    // a and everything under it leave the tree without being forgotten. A later move puts them
    // back.
    tree.cutOff(a);
    EXPECT_FALSE(tree.inTree(a));
    EXPECT_FALSE(tree.inTree(inner));
    EXPECT_EQ(tree.child(top, "a"), nullptr);
    tree.move(a, top, "back", forgotten);
    EXPECT_TRUE(tree.inTree(inner));
    EXPECT_EQ(pathOf(inner), "back/inner");
}

}  // namespace
