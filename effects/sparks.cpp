/*
 * Keeps a linked list of particles and runs it one frame at a time. InitSparks has to come first,
 * because drawing and counting skip the head: a spark added to an empty list would become that
 * head and stay unseen. DrawAndUpdateSparks walks the rest through the list's own cursor, and
 * RemoveCurrentSpark moves that cursor back so the walk survives a deletion.
 */
#include "effects/sparks.h"

#include "core/shared.h"
#include "display/rect.h"

#include <GL/gl.h>

namespace effects {

SparkList::~SparkList() { FreeSparks(*this); }

// The member initialisers have already nulled the pointers, so the assignment finds nothing to
// free.
SparkList::SparkList(const SparkList& other) { *this = other; }

SparkList& SparkList::operator=(const SparkList& other) {
    if (this == &other) return *this;
    FreeSparks(*this);
    for (const Spark* s = other.head; s; s = s->next) {
        Spark* copy = new Spark(*s);
        copy->next = nullptr;
        copy->prev = tail;
        if (tail)
            tail->next = copy;
        else
            head = copy;
        tail = copy;
        if (s == other.cursor) cursor = copy;
    }
    return *this;
}

void InitSparks(SparkList& list, float r, float g, float b, float size, float vy) {
    FreeSparks(list);
    Spark* head = new Spark;
    head->r = r;
    head->g = g;
    head->b = b;
    head->size = size;
    head->vy = vy;
    list.head = list.tail = list.cursor = head;
}

void AddSpark(SparkList& list, float x, float y, float z, float vx, float vy, float vz,
              float r, float g, float b, float size) {
    Spark* spark = new Spark{x, y, z, r, g, b, size, vx, vy, vz, nullptr, list.tail};
    if (list.tail)
        list.tail->next = spark;
    else
        list.head = spark;
    list.tail = spark;
}

void RemoveCurrentSpark(SparkList& list) {
    Spark* spark = list.cursor;
    if (!spark) return;
    if (spark->prev)
        spark->prev->next = spark->next;
    else
        list.head = spark->next;
    if (spark->next)
        spark->next->prev = spark->prev;
    else
        list.tail = spark->prev;
    list.cursor = spark->prev ? spark->prev : spark->next;
    delete spark;
}

void FreeSparks(SparkList& list) {
    Spark* spark = list.head;
    while (spark) {
        Spark* next = spark->next;
        delete spark;
        spark = next;
    }
    list.head = list.tail = list.cursor = nullptr;
}

void DrawAndUpdateSparks(SparkList& list, double shrink) {
    if (!list.head) return;
    list.cursor = list.head;
    // Test before stepping, so a list that holds only the head is a no-op.
    while (list.cursor->next) {
        list.cursor = list.cursor->next;
        Spark& s = *list.cursor;

        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        // Under additive blending darker means fainter, so a spark fades as it shrinks: at size
        // 0.5 it has half its colour and a half-width of 0.05.
        glColor3f(s.r * s.size, s.g * s.size, s.b * s.size);
        const double h = 0.1 * s.size;
        display::DrawRect(static_cast<float>(s.x - h), static_cast<float>(s.y + h),
                          static_cast<float>(s.x + h), static_cast<float>(s.y - h));

        s.x = static_cast<float>(s.x + s.vx + core::Random(100) / 10000.0 - 0.005);
        s.y += s.vy;
        s.z += s.vz;
        s.size = static_cast<float>(s.size - shrink);
        // A visited node has a predecessor, so removal leaves the cursor there and the next step
        // reaches the node after the deleted one. With shrink 0.015, a spark of size 1 is drawn 67
        // times: 0.01 is left after 66 passes, -0.005 after 67.
        if (s.size < 0) RemoveCurrentSpark(list);
    }
}

int CountSparks(const SparkList& list) {
    int count = 0;
    for (const Spark* s = list.head ? list.head->next : nullptr; s; s = s->next) ++count;
    return count;
}

}  // namespace effects
