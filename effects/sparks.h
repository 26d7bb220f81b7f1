// A doubly linked list of spark particles with head, tail and cursor.
// Nodes are heap-allocated one at a time; FreeSparks releases them all.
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
};

// Allocates the head node (never drawn or updated) of an empty list.
void InitSparks(SparkList& list, float r, float g, float b, float size, float vy);
void AddSpark(SparkList& list, float x, float y, float z, float vx, float vy, float vz,
              float r, float g, float b, float size);
void RemoveCurrentSpark(SparkList& list);
void FreeSparks(SparkList& list);

}  // namespace effects
