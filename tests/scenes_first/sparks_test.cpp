#include "effects/sparks.h"

#include "core/shared.h"
#include "tests/support/gl_context.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using effects::SparkList;

std::vector<float> Sizes(const SparkList& list) {
    std::vector<float> sizes;
    for (const effects::Spark* s = list.head->next; s; s = s->next) sizes.push_back(s->size);
    return sizes;
}

// Links must agree in both directions and end at head and tail.
void ExpectConsistent(const SparkList& list) {
    ASSERT_NE(list.head, nullptr);
    EXPECT_EQ(list.head->prev, nullptr);
    const effects::Spark* last = list.head;
    for (const effects::Spark* s = list.head->next; s; s = s->next) {
        EXPECT_EQ(s->prev, last);
        last = s;
    }
    EXPECT_EQ(list.tail, last);
}

void FillList(SparkList& list, std::initializer_list<float> sizes) {
    effects::InitSparks(list, 0, 0, 0, 0.5f, -0.01f);
    for (float size : sizes) effects::AddSpark(list, 0, 0, 0, 0, 0, 0, 1, 1, 1, size);
}

TEST(SparkList, RemovingMovesCursorToPredecessorOrSuccessor) {
    struct Case {
        int removeAt;        // 0 = head
        float cursorSize;    // size of the node the cursor ends on
        std::vector<float> left;
    };
    const Case cases[] = {
        {2, 1, {1, 3}},     // middle: cursor to predecessor
        {3, 2, {1, 2}},     // tail: tail and cursor move back
        {1, 0.5f, {2, 3}},  // first after head: cursor to the head
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removeAt);
        SparkList list;
        FillList(list, {1, 2, 3});
        list.cursor = list.head;
        for (int i = 0; i < c.removeAt; ++i) list.cursor = list.cursor->next;
        effects::RemoveCurrentSpark(list);
        ExpectConsistent(list);
        EXPECT_EQ(list.cursor->size, c.cursorSize);
        EXPECT_EQ(Sizes(list), c.left);
    }
}

// A copy owns nodes of its own, linked the same way, with the cursor on the
// same place; changing either list leaves the other as it was.
TEST(SparkList, CopyHoldsItsOwnNodesWithTheCursorInPlace) {
    SparkList list;
    FillList(list, {0.1f, 0.2f, 0.3f});
    list.cursor = list.head->next->next;  // on 0.2
    SparkList copy = list;
    ExpectConsistent(copy);
    EXPECT_EQ(Sizes(copy), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_NE(copy.head, list.head);
    ASSERT_NE(copy.cursor, nullptr);
    EXPECT_EQ(copy.cursor->size, 0.2f);
    EXPECT_EQ(copy.cursor->prev->next, copy.cursor);

    effects::RemoveCurrentSpark(list);
    effects::AddSpark(list, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0.4f);
    EXPECT_EQ(Sizes(copy), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    copy = list;  // assigning replaces the old nodes
    ExpectConsistent(copy);
    EXPECT_EQ(Sizes(copy), (std::vector<float>{0.1f, 0.3f, 0.4f}));
    EXPECT_EQ(copy.cursor->size, 0.1f);
}

TEST(SparkList, RemovingTheHeadMovesHeadAndCursorToItsSuccessor) {
    SparkList list;
    FillList(list, {1, 2});
    list.cursor = list.head;
    effects::RemoveCurrentSpark(list);
    ASSERT_NE(list.head, nullptr);
    EXPECT_EQ(list.head->size, 1);
    EXPECT_EQ(list.cursor, list.head);
    ExpectConsistent(list);
}

TEST(SparkList, UpdateOnAHeadOnlyListDoesNothing) {
    testsupport::EnsureGlContext();
    SparkList list;
    effects::InitSparks(list, 0, 0, 0, 0.001f, -0.01f);
    effects::DrawAndUpdateSparks(list, 0.015);
    EXPECT_EQ(effects::CountSparks(list), 0);
    EXPECT_EQ(list.tail, list.head);
    EXPECT_EQ(list.head->size, 0.001f);  // the head is never updated
}

// Updates a single spark until it is removed and returns how many updates that took.
int UpdatesUntilRemoved(float startSize, double shrink) {
    SparkList list;
    effects::InitSparks(list, 0, 0, 0, 0.1f, -0.01f);
    effects::AddSpark(list, 0, 0, 0, 0, 0.01f, 0, 1, 1, 1, startSize);
    int updates = 0;
    while (effects::CountSparks(list) > 0 && updates < 1000) {
        effects::DrawAndUpdateSparks(list, shrink);
        ++updates;
    }
    return updates;
}

TEST(SparkList, LifetimeEndsOnTheUpdateThatTakesTheSizeBelowZero) {
    testsupport::EnsureGlContext();
    core::SeedRandom(3);
    struct Case {
        const char* what;
        float startSize;
        double shrink;
        int updates;
    };
    const Case cases[] = {
        {"lens spark", 1.0f, 0.02, 51},
        {"largest star spark (t' just above 5)", static_cast<float>(1 - (5.0001 - 6) / 1.2), 0.015, 123},
        {"star spark from t' = 6", 1.0f, 0.015, 67},
        {"size reaching exactly 0 survives once", 0.25f, 0.25, 2},
        {"spawned at size 0 or below dies at once", -0.01f, 0.015, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UpdatesUntilRemoved(c.startSize, c.shrink), c.updates);
    }
}

TEST(SparkList, UpdateMovesByStepAndJitter) {
    testsupport::EnsureGlContext();
    core::SeedRandom(11);
    SparkList list;
    effects::InitSparks(list, 0, 0, 0, 0.1f, -0.01f);
    effects::AddSpark(list, 0.5f, 0.25f, 1, 0.01f, -0.01f, 0.5f, 1, 1, 1, 1);
    effects::DrawAndUpdateSparks(list, 0.02);
    const effects::Spark& s = *list.head->next;
    EXPECT_NEAR(s.x, 0.51f, 0.0051f);  // vx plus jitter in [-0.005, 0.0049]
    EXPECT_FLOAT_EQ(s.y, 0.24f);
    EXPECT_FLOAT_EQ(s.z, 1.5f);
    EXPECT_FLOAT_EQ(s.size, 0.98f);
}

}  // namespace
