// The triangle meshes: the lens object, the rippling cube and the eight
// poses of the android figure.
#include "tools/pack/geometry.h"

#include <algorithm>
#include <cstdio>

namespace pack {

namespace {

// Vertex budgets: loading a mesh of V vertices takes 6 + ceil(V / 80)
// loading-screen steps, and the whole load must come to exactly 559 steps.
constexpr int kLensSegments = 96, kLensSides = 10;          // 960 vertices: 18 steps
constexpr int kCubeGrid = 26;                               // 6 x 26 x 26 = 4056 vertices: 57 steps

MeshData TorusKnot() {
    // A (2, 3) torus knot with a round tube: smooth and closed.
    MeshData mesh;
    auto curve = [](double phi) {
        double r = 2.0 + Cos(3 * phi);
        return V3{r * Cos(2 * phi), r * Sin(2 * phi), Sin(3 * phi)};
    };
    const double tube = 0.55;
    for (int i = 0; i < kLensSegments; ++i) {
        double phi = 2 * kPi * i / kLensSegments;
        V3 c = curve(phi);
        V3 t = Normalize(curve(phi + 1e-4) - curve(phi - 1e-4));
        V3 n = Normalize(Cross(t, {0, 0, 1}));
        V3 b = Cross(t, n);
        for (int j = 0; j < kLensSides; ++j) {
            double a = 2 * kPi * j / kLensSides;
            mesh.vertices.push_back(c + n * (tube * Cos(a)) + b * (tube * Sin(a)));
        }
    }
    for (int i = 0; i < kLensSegments; ++i)
        for (int j = 0; j < kLensSides; ++j) {
            int i1 = (i + 1) % kLensSegments, j1 = (j + 1) % kLensSides;
            int v00 = i * kLensSides + j, v01 = i * kLensSides + j1, v10 = i1 * kLensSides + j, v11 = i1 * kLensSides + j1;
            V3 centre = curve(2 * kPi * (i + 0.5) / kLensSegments);
            V3 out = (mesh.vertices[v00] + mesh.vertices[v11]) * 0.5 - centre;
            AddFacing(mesh, v00, v10, v11, out);
            AddFacing(mesh, v00, v11, v01, out);
        }
    return mesh;
}

MeshData Cube() {
    // Face f (in the order z+, z-, y+, y-, x+, x-) holds 26 x 26 vertices,
    // row r and column c at index 676 (f - 1) + 26 r + c, lying exactly at +-1.
    MeshData mesh;
    const V3 axes[6] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (const V3& n : axes) {
        V3 u = std::fabs(n.x) > 0 ? V3{0, 1, 0} : V3{1, 0, 0};
        V3 v = Cross(n, u);
        for (int r = 0; r < kCubeGrid; ++r)
            for (int c = 0; c < kCubeGrid; ++c) {
                double a = -1.0 + 2.0 * c / (kCubeGrid - 1), b = -1.0 + 2.0 * r / (kCubeGrid - 1);
                mesh.vertices.push_back(n + u * a + v * b);
            }
    }
    for (int f = 0; f < 6; ++f)
        for (int r = 0; r + 1 < kCubeGrid; ++r)
            for (int c = 0; c + 1 < kCubeGrid; ++c) {
                int base = f * kCubeGrid * kCubeGrid;
                int v00 = base + r * kCubeGrid + c, v01 = v00 + 1, v10 = v00 + kCubeGrid, v11 = v10 + 1;
                AddFacing(mesh, v00, v01, v11, axes[f]);
                AddFacing(mesh, v00, v11, v10, axes[f]);
            }
    return mesh;
}

// ---- the android: ellipsoid parts hung on a small skeleton ----

enum Bone { Pelvis, Torso, Head, ArmL, ForearmL, HandL, ArmR, ForearmR, HandR,
            ThighL, ShinL, FootL, ThighR, ShinR, FootR, kBoneCount };

struct BoneDef {
    int parent;
    V3 offset;      // joint position in the parent's frame
};

const BoneDef kBones[kBoneCount] = {
    {-1, {0, 0, 0}},          {Pelvis, {0, 0.05, 0}},      {Torso, {0, 0.72, 0}},
    {Torso, {0.3, 0.62, 0}},  {ArmL, {0, -0.3, 0}},        {ForearmL, {0, -0.27, 0}},
    {Torso, {-0.3, 0.62, 0}}, {ArmR, {0, -0.3, 0}},        {ForearmR, {0, -0.27, 0}},
    {Pelvis, {0.14, -0.08, 0}}, {ThighL, {0, -0.42, 0}},   {ShinL, {0, -0.4, 0}},
    {Pelvis, {-0.14, -0.08, 0}}, {ThighR, {0, -0.42, 0}},  {ShinR, {0, -0.4, 0}},
};

struct PartDef {
    int bone;
    V3 centre, radii;
    int segments, rings;
};

// A part of s segments and r rings has s (r - 1) + 2 vertices: twelve parts
// of 72, the torso 86, two hands of 42 and two antennas of 20 make 1074
// vertices, 20 loading steps for "m1._3d".
const PartDef kParts[] = {
    {Pelvis, {0, 0, 0}, {0.2, 0.12, 0.13}, 10, 8},
    {Torso, {0, 0.36, 0}, {0.28, 0.36, 0.16}, 12, 8},
    {Head, {0, 0.2, 0.01}, {0.13, 0.16, 0.14}, 10, 8},
    {Head, {0.06, 0.3, 0}, {0.015, 0.12, 0.015}, 6, 4},
    {Head, {-0.06, 0.3, 0}, {0.015, 0.12, 0.015}, 6, 4},
    {ArmL, {0, -0.15, 0}, {0.07, 0.17, 0.07}, 10, 8},
    {ForearmL, {0, -0.14, 0}, {0.06, 0.16, 0.06}, 10, 8},
    {HandL, {0, -0.07, 0}, {0.045, 0.08, 0.03}, 8, 6},
    {ArmR, {0, -0.15, 0}, {0.07, 0.17, 0.07}, 10, 8},
    {ForearmR, {0, -0.14, 0}, {0.06, 0.16, 0.06}, 10, 8},
    {HandR, {0, -0.07, 0}, {0.045, 0.08, 0.03}, 8, 6},
    {ThighL, {0, -0.21, 0}, {0.09, 0.23, 0.09}, 10, 8},
    {ShinL, {0, -0.2, 0}, {0.07, 0.22, 0.07}, 10, 8},
    {FootL, {0, -0.04, 0.06}, {0.06, 0.04, 0.12}, 10, 8},
    {ThighR, {0, -0.21, 0}, {0.09, 0.23, 0.09}, 10, 8},
    {ShinR, {0, -0.2, 0}, {0.07, 0.22, 0.07}, 10, 8},
    {FootR, {0, -0.04, 0.06}, {0.06, 0.04, 0.12}, 10, 8},
};

// Joint angles in degrees: torso twist, head turn; per arm pitch (forward
// swing), roll (sideways lift), elbow; per leg pitch, roll, knee.
struct Pose {
    double twist, headTurn;
    double armPitchL, armRollL, elbowL, armPitchR, armRollR, elbowR;
    double legPitchL, legRollL, kneeL, legPitchR, legRollR, kneeR;
};

const Pose kPoses[8] = {
    {0, 0, 0, 8, 10, 0, 8, 10, 0, 3, 0, 0, 3, 0},                    // standing
    {-10, 10, 35, 8, 30, -35, 8, 20, -30, 0, 10, 30, 0, 45},          // stride
    {0, -20, 40, 85, 80, 40, 85, 80, 0, 12, 0, 0, 12, 0},             // guard, arms bent up
    {10, -10, -35, 8, 20, 35, 8, 30, 30, 0, 45, -30, 0, 10},          // stride, other foot
    {0, 0, 0, 90, 0, 0, 90, 0, 0, 6, 0, 0, 6, 0},                     // arms spread
    {0, 15, 70, 30, 60, 70, 30, 60, 60, 15, 100, 60, 15, 100},        // crouch
    {-25, 25, 0, 20, 0, 150, 20, 80, -70, 0, 20, 10, 5, 10},          // high kick and wave
    {20, -30, 20, 140, 110, 20, 140, 110, 15, 25, 20, 15, 25, 20},    // arms raised, wide stance
};

void BoneFrames(const Pose& p, M3 rot[kBoneCount], V3 pos[kBoneCount]) {
    M3 local[kBoneCount];
    local[Torso] = RotY(p.twist);
    local[Head] = RotY(p.headTurn);
    local[ArmL] = RotZ(p.armRollL) * RotX(-p.armPitchL);
    local[ForearmL] = RotX(-p.elbowL);
    local[ArmR] = RotZ(-p.armRollR) * RotX(-p.armPitchR);
    local[ForearmR] = RotX(-p.elbowR);
    local[ThighL] = RotZ(p.legRollL) * RotX(-p.legPitchL);
    local[ShinL] = RotX(p.kneeL);
    local[ThighR] = RotZ(-p.legRollR) * RotX(-p.legPitchR);
    local[ShinR] = RotX(p.kneeR);
    for (int b = 0; b < kBoneCount; ++b) {
        if (kBones[b].parent < 0) { rot[b] = local[b]; pos[b] = kBones[b].offset; continue; }
        int parent = kBones[b].parent;
        rot[b] = rot[parent] * local[b];
        pos[b] = pos[parent] + rot[parent] * kBones[b].offset;
    }
}

MeshData PosedFigure(const Pose& pose) {
    M3 rot[kBoneCount];
    V3 pos[kBoneCount];
    BoneFrames(pose, rot, pos);
    MeshData mesh;
    for (const PartDef& part : kParts) {
        int first = int(mesh.vertices.size());
        auto place = [&](V3 unit) {
            V3 local = part.centre + V3{unit.x * part.radii.x, unit.y * part.radii.y, unit.z * part.radii.z};
            return pos[part.bone] + rot[part.bone] * local;
        };
        mesh.vertices.push_back(place({0, 1, 0}));                           // top pole
        for (int r = 1; r < part.rings; ++r) {
            double lat = kPi * r / part.rings;
            for (int s = 0; s < part.segments; ++s) {
                double lon = 2 * kPi * s / part.segments;
                mesh.vertices.push_back(place({Sin(lat) * Cos(lon), Cos(lat), Sin(lat) * Sin(lon)}));
            }
        }
        mesh.vertices.push_back(place({0, -1, 0}));                          // bottom pole
        int last = int(mesh.vertices.size()) - 1;
        V3 centre = place({0, 0, 0});
        auto ring = [&](int r, int s) { return first + 1 + (r - 1) * part.segments + (s % part.segments); };
        for (int s = 0; s < part.segments; ++s) {
            AddFacing(mesh, first, ring(1, s), ring(1, s + 1), mesh.vertices[ring(1, s)] - centre);
            AddFacing(mesh, last, ring(part.rings - 1, s + 1), ring(part.rings - 1, s), mesh.vertices[ring(part.rings - 1, s)] - centre);
            for (int r = 1; r + 1 < part.rings; ++r) {
                V3 out = mesh.vertices[ring(r, s)] - centre;
                AddFacing(mesh, ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), out);
                AddFacing(mesh, ring(r, s), ring(r + 1, s + 1), ring(r, s + 1), out);
            }
        }
    }
    return mesh;
}

double LargestCoordinate(const MeshData& mesh) {
    double m = mesh.vertices[0].x;
    for (const V3& v : mesh.vertices) m = std::max({m, v.x, v.y, v.z});
    return m;
}

}  // namespace

std::vector<uint8_t> EncodeMesh(const MeshData& mesh) {
    std::vector<uint8_t> out;
    PutI32(out, int32_t(mesh.vertices.size()));
    PutI32(out, int32_t(mesh.faces.size()));
    for (const V3& v : mesh.vertices) {
        PutF32(out, float(v.x));
        PutF32(out, float(v.y));
        PutF32(out, float(v.z));
    }
    for (const Tri& t : mesh.faces) {
        PutI32(out, t.a);
        PutI32(out, t.b);
        PutI32(out, t.c);
    }
    return out;
}

void AddMeshes(MemberList& members) {
    members.push_back({"6._3d", EncodeMesh(TorusKnot())});
    members.push_back({"kocka2._3d", EncodeMesh(Cube())});
    // Every pose is divided by the same length (the antenna tips of the
    // standing pose), so each file's largest coordinate is 1 and the loader's
    // own scaling keeps the poses in proportion.
    double unit = LargestCoordinate(PosedFigure(kPoses[0]));
    for (int k = 0; k < 8; ++k) {
        MeshData mesh = PosedFigure(kPoses[k]);
        double largest = LargestCoordinate(mesh);
        if (largest > unit + 1e-9)
            std::fprintf(stderr, "quorvel-makepack: m%d._3d: pose reaches %.3f, above the antenna tips %.3f\n", k + 1, largest, unit);
        for (V3& v : mesh.vertices) v = {v.x / unit, v.y / unit, v.z / unit};
        members.push_back({"m" + std::to_string(k + 1) + "._3d", EncodeMesh(mesh)});
    }
}

}  // namespace pack
