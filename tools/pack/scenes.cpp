// The keyframed scene files: "star.p3d" (the opening star and logo scene)
// and "d1.p3d" (the room around the android).
//
// Paths are cubic Bezier chains with one segment per unit of scene time;
// they are built through keyframes (one per whole t) with Catmull-Rom
// tangents, so motion is smooth across segment joins.
#include "tools/pack/geometry.h"

#include <algorithm>
#include <functional>

namespace pack {

namespace {

struct UV {
    double u = 0, v = 0;
};

struct SceneObject {
    std::vector<V3> vertices;
    std::vector<UV> uvs;
    std::vector<Tri> faces;
    std::vector<V3> path;        // empty: no position path
    int texture = 0;
};

struct SceneTexture {
    std::string name;            // up to 9 characters; "<name>.raw" is loaded
};

struct Camera {
    double fov;
    std::vector<V3> eye, target;
};

// N = 3 S + 1 Bezier points through S + 1 keyframes f(0) .. f(S).
std::vector<V3> BezierPath(int segments, const std::function<V3(double)>& f) {
    std::vector<V3> key;
    for (int k = -1; k <= segments + 1; ++k) key.push_back(f(k));
    std::vector<V3> points;
    for (int k = 0; k < segments; ++k) {
        V3 p0 = key[k + 1], p1 = key[k + 2];
        points.push_back(p0);
        points.push_back(p0 + (p1 - key[k]) * (1.0 / 6));
        points.push_back(p1 - (key[k + 3] - p0) * (1.0 / 6));
    }
    points.push_back(key[segments + 1]);
    return points;
}

void PutV3(std::vector<uint8_t>& out, V3 v) {
    PutF32(out, float(v.x));
    PutF32(out, float(v.y));
    PutF32(out, float(v.z));
}

std::vector<uint8_t> EncodeScene(int pointCount, const std::vector<SceneTexture>& textures, const Camera& camera,
                                 const std::vector<SceneObject>& objects) {
    std::vector<uint8_t> out;
    PutI32(out, pointCount);
    PutI32(out, int32_t(textures.size()));
    for (const SceneTexture& t : textures) {
        PutU8(out, uint8_t(t.name.size()));
        for (size_t i = 0; i < 9; ++i) PutU8(out, i < t.name.size() ? uint8_t(t.name[i]) : 0);
        PutF32(out, 0.0f);   // blend: objects are drawn with the scene's own blending
        PutI32(out, 0);      // texture id, filled in by the loader
        PutF32(out, 1.0f);   // u scale
        PutF32(out, 1.0f);   // v scale
    }
    PutI32(out, 1);
    PutF32(out, float(camera.fov));
    for (V3 p : camera.eye) PutV3(out, p);
    for (V3 p : camera.target) PutV3(out, p);
    for (int i = 0; i < pointCount; ++i) PutF32(out, 0.0f);
    PutI32(out, int32_t(objects.size()));
    for (const SceneObject& o : objects) {
        PutI32(out, int32_t(o.vertices.size()));
        for (V3 v : o.vertices) PutV3(out, v);
        for (UV uv : o.uvs) { PutF32(out, float(uv.u)); PutF32(out, float(uv.v)); }
        PutI32(out, int32_t(o.faces.size()));
        for (Tri t : o.faces) { PutI32(out, t.a); PutI32(out, t.b); PutI32(out, t.c); }
        for (size_t i = 0; i < o.vertices.size(); ++i) PutV3(out, {0, 0, 0});
        PutU8(out, o.path.empty() ? 0 : 1);
        for (V3 p : o.path) PutV3(out, p);
        PutU8(out, 0);       // no quad path
        PutU8(out, 0);       // no scale path
        PutI32(out, o.texture);
    }
    PutI32(out, 0);
    return out;
}

// Adds triangle (a, b, c) to o facing away from `centre`.
void Face(SceneObject& o, int a, int b, int c, V3 outside) {
    V3 n = Cross(o.vertices[b] - o.vertices[a], o.vertices[c] - o.vertices[a]);
    if (Dot(n, outside) < 0) std::swap(b, c);
    o.faces.push_back({a, b, c});
}

// A tube around a circle in the plane z = height (u along, v around).
SceneObject Ring(double radius, double tube, double height, int segments, int sides, int texture) {
    SceneObject o;
    o.texture = texture;
    for (int i = 0; i <= segments; ++i)
        for (int j = 0; j <= sides; ++j) {
            double a = 2 * kPi * i / segments, b = 2 * kPi * j / sides;
            double r = radius + tube * Cos(b);
            o.vertices.push_back({r * Cos(a), r * Sin(a), height + tube * Sin(b)});
            o.uvs.push_back({4.0 * i / segments, double(j) / sides});
        }
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            int a = i * (sides + 1) + j, b = a + sides + 1;
            V3 centre{radius * Cos(2 * kPi * (i + 0.5) / segments), radius * Sin(2 * kPi * (i + 0.5) / segments), height};
            Face(o, a, b, b + 1, o.vertices[a] - centre);
            Face(o, a, b + 1, a + 1, o.vertices[a] - centre);
        }
    return o;
}

// A flat annulus (or disc, inner = 0) in the plane z = height, seen from +z.
SceneObject Disc(double inner, double outer, double height, int rings, int segments, double uvScale, int texture) {
    SceneObject o;
    o.texture = texture;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            double rad = inner + (outer - inner) * r / rings, a = 2 * kPi * s / segments;
            V3 p{rad * Cos(a), rad * Sin(a), height};
            o.vertices.push_back(p);
            o.uvs.push_back(uvScale > 0 ? UV{p.x / uvScale, p.y / uvScale} : UV{double(s) / segments * 8, double(r) / rings});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int a = r * (segments + 1) + s, b = a + segments + 1;
            Face(o, a, b, b + 1, {0, 0, 1});
            Face(o, a, b + 1, a + 1, {0, 0, 1});
        }
    return o;
}

// An axis-aligned box appended to o (own vertices per side, uv per side).
void Box(SceneObject& o, V3 lo, V3 hi, double uvScale) {
    const V3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    V3 centre = (lo + hi) * 0.5, half = (hi - lo) * 0.5;
    for (const V3& n : normals) {
        V3 u = std::fabs(n.z) > 0 ? V3{1, 0, 0} : V3{0, 0, 1};
        V3 v = Cross(n, u);
        int base = int(o.vertices.size());
        for (int k = 0; k < 4; ++k) {
            double a = (k & 1) ? 1 : -1, b = (k & 2) ? 1 : -1;
            V3 d = n + u * a + v * b;
            o.vertices.push_back({centre.x + d.x * half.x, centre.y + d.y * half.y, centre.z + d.z * half.z});
            double su = std::fabs(Dot(u, half)) * 2 / uvScale, sv = std::fabs(Dot(v, half)) * 2 / uvScale;
            o.uvs.push_back({(a + 1) / 2 * su, (b + 1) / 2 * sv});
        }
        Face(o, base, base + 1, base + 3, n);
        Face(o, base, base + 3, base + 2, n);
    }
}

// ---- star.p3d ----

SceneObject Spikes() {
    // Twelve thin pyramids from the centre: a spinning star.
    SceneObject o;
    const double g = 1.618033988749895;
    const V3 dirs[12] = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                         {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (const V3& d0 : dirs) {
        V3 d = Normalize(d0);
        V3 side = Normalize(Cross(d, std::fabs(d.z) < 0.9 ? V3{0, 0, 1} : V3{1, 0, 0}));
        V3 up = Cross(d, side);
        int base = int(o.vertices.size());
        for (int k = 0; k < 3; ++k) {
            double a = 2 * kPi * k / 3;
            o.vertices.push_back(d * 8 + side * (9 * Cos(a)) + up * (9 * Sin(a)));
            o.uvs.push_back({0.5 + 0.08 * Cos(a), 0.5 + 0.08 * Sin(a)});
        }
        o.vertices.push_back(d * 95);
        o.uvs.push_back({0.5 + 0.45 * d.x, 0.5 + 0.45 * d.y});
        for (int k = 0; k < 3; ++k) Face(o, base + k, base + (k + 1) % 3, base + 3, d);
    }
    return o;
}

SceneObject Crystal() {
    SceneObject o;
    o.vertices = {{0, 0, 60}, {0, 0, -60}, {30, 0, 0}, {0, 30, 0}, {-30, 0, 0}, {0, -30, 0}};
    o.uvs = {{0.5, 0.5}, {0.5, 0.5}, {0.1, 0.5}, {0.5, 0.1}, {0.9, 0.5}, {0.5, 0.9}};
    for (int k = 0; k < 4; ++k) {
        int a = 2 + k, b = 2 + (k + 1) % 4;
        V3 mid = (o.vertices[a] + o.vertices[b]) * 0.5;
        Face(o, 0, a, b, mid + V3{0, 0, 10});
        Face(o, 1, a, b, mid - V3{0, 0, 10});
    }
    return o;
}

std::vector<uint8_t> StarScene() {
    constexpr int kSegments = 29;    // t runs below 27.25: segments 0 .. 27 are used
    Camera camera{60.0, {}, {}};
    // Closing in on the star, then pulling back when the logo fades in
    // (t from 19.4) so the logo is read over a small, distant star.
    camera.eye = BezierPath(kSegments, [](double t) {
        double late = std::max(0.0, t - 14);
        double a = 0.5 + 0.11 * t, r = 300 - 5.0 * t + 6.0 * late * late;
        return V3{r * Cos(a), r * Sin(a), 40 + 70 * Sin(0.21 * t)};
    });
    camera.target = BezierPath(kSegments, [](double t) { return V3{12 * Sin(0.3 * t), 12 * Cos(0.23 * t), 0}; });
    SceneObject spikes = Spikes();
    spikes.texture = 0;
    SceneObject ring = Ring(120, 5, 0, 48, 6, 1);
    SceneObject crystal = Crystal();
    crystal.texture = 0;
    // Object 3 carries the star field: its path drifts it slowly past the camera.
    SceneObject halo = Disc(300, 440, -20, 2, 64, 0, 1);
    halo.path = BezierPath(kSegments, [](double t) { return V3{25 * Sin(0.2 * t), -6.0 * t, -4.0 * t}; });
    return EncodeScene(3 * kSegments + 1, {{"starglow"}, {"stplasma"}}, camera, {spikes, ring, crystal, halo});
}

// ---- d1.p3d: a cage and floor around the android at (0, 0, 30) ----

std::vector<uint8_t> AndroidRoom() {
    constexpr int kSegments = 42;    // t runs up to 40: segments 0 .. 40 are used
    // The eye circles within 75 units of (0, 0, 50), where the room is shown
    // textured, and swings out three times so the picture washes out white.
    auto away = [](double t) {
        double d = 0;
        for (double centre : {10.5, 23.5, 34.5}) d += Exp(-(t - centre) * (t - centre) / 1.2);
        return d;
    };
    Camera camera{70.0, {}, {}};
    camera.eye = BezierPath(kSegments, [&](double t) {
        double a = 0.35 * t, r = 52 + 80 * away(t);
        return V3{r * Cos(a), r * Sin(a), 58 + 14 * Sin(0.4 * t) + 30 * away(t)};
    });
    camera.target = BezierPath(kSegments, [](double t) { return V3{4 * Sin(0.5 * t), 4 * Cos(0.3 * t), 30}; });

    SceneObject floor = Disc(0, 160, 0, 10, 32, 40, 0);
    // Pillars outside the camera's circle: seen across the room, half revealed.
    SceneObject cage;
    cage.texture = 1;
    for (int k = 0; k < 10; ++k) {
        double a = 2 * kPi * (k + 0.5) / 10, r = 78;
        V3 c{r * Cos(a), r * Sin(a), 0};
        Box(cage, c - V3{3, 3, 0}, c + V3{3, 3, 110}, 24);
    }
    SceneObject band = Ring(30, 2.5, 78, 32, 4, 2);
    SceneObject shards;
    shards.texture = 2;
    for (int k = 0; k < 6; ++k) {
        double a = 2 * kPi * k / 6;
        V3 c{26 * Cos(a), 26 * Sin(a), 48 + 10 * Sin(2 * a)};
        Box(shards, c - V3{2.5, 2.5, 2.5}, c + V3{2.5, 2.5, 2.5}, 5);
    }
    shards.path = BezierPath(kSegments, [](double t) { return V3{6 * Sin(0.7 * t), 6 * Cos(0.7 * t), 4 * Sin(1.3 * t)}; });
    // Last object without a path: the android is drawn with its placement.
    SceneObject pedestal = Disc(0, 24, 6, 3, 24, 0, 0);
    return EncodeScene(3 * kSegments + 1, {{"d1floor"}, {"d1panel"}, {"d1circ"}}, camera,
                       {floor, cage, band, shards, pedestal});
}

}  // namespace

void AddSceneFiles(MemberList& members) {
    members.push_back({"star.p3d", StarScene()});
    members.push_back({"d1.p3d", AndroidRoom()});
}

}  // namespace pack
