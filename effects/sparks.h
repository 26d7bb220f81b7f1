// A doubly linked list of spark particles with head, tail and cursor.
// Nodes are heap-allocated one at a time and freed as they die; whatever is
// still alive is freed when the list itself goes away (program end), so a
// leak checker sees no lost nodes. Copying a list copies every node, the
// cursor staying on the same place in the list.
#pragma once

namespace effects {

struct Spark {
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0;
    float size = 0;
    float vx = 0, vy = 0, vz = 0;
    Spark* next = nullptr;
    Spark* prev = nullptr;
};

struct SparkList {
    Spark* head = nullptr;
    Spark* tail = nullptr;
    Spark* cursor = nullptr;

    SparkList() = default;
    SparkList(const SparkList& other);
    SparkList& operator=(const SparkList& other);
    ~SparkList();
};

// Frees any old nodes, then allocates the head node (never drawn or updated)
// at the origin with the given colour, size and vertical step.
void InitSparks(SparkList& list, float r, float g, float b, float size, float vy);
// Appends a node after the tail and makes it the new tail.
void AddSpark(SparkList& list, float x, float y, float z, float vx, float vy, float vz,
              float r, float g, float b, float size);
// Unlinks and frees the node under the cursor; the cursor moves to its
// predecessor, or to its successor when it had none.
void RemoveCurrentSpark(SparkList& list);
// Frees every node, the head included, and leaves the list empty.
void FreeSparks(SparkList& list);

// One pass over the sparks after the head: each is drawn as an additive
// sprite with the spark texture already bound and the current matrices, then
// moved (with a small random sideways jitter), shrunk by `shrink` and
// removed once its size drops below 0.
void DrawAndUpdateSparks(SparkList& list, double shrink);

// Sparks after the head (for tests and diagnostics).
int CountSparks(const SparkList& list);

}  // namespace effects
