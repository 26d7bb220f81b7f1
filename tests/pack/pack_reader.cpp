/*
 * Reads members of the pack into byte vectors and parses meshes and scenes from them with a small
 * cursor, apart from the program's own loaders. The member functions take no archive handle, so
 * OpenPack has to run first. Further helpers count steps for a mesh or scene and evaluate a parsed
 * path.
 */
#include "tests/pack/pack_reader.h"

#include "archive/archive.h"

#include <cstring>

namespace packtest {

std::string PackPath(const char* file) { return std::string(QV_PACK_DIR) + "/" + file; }

void OpenPack() {
    // The static initialiser runs on the first call only, so every suite can call this.
    static bool opened = archive::OpenArchive(PackPath("Quorvel.yip").c_str()) != nullptr;
    (void)opened;
}

bool HasMember(const std::string& name) {
    archive::ArchiveFile file;
    archive::OpenMember(file, name.c_str());
    bool open = file.IsOpen();
    archive::CloseMember(file);
    return open;
}

// Gives -1 for a member that doesn't open, which keeps it apart from an empty one.
int32_t MemberSizeOf(const std::string& name) {
    archive::ArchiveFile file;
    archive::OpenMember(file, name.c_str());
    int32_t size = file.IsOpen() ? archive::MemberSize(file) : -1;
    archive::CloseMember(file);
    return size;
}

std::vector<uint8_t> MemberBytes(const std::string& name) {
    archive::ArchiveFile file;
    archive::OpenMember(file, name.c_str());
    std::vector<uint8_t> bytes;
    if (file.IsOpen()) {
        bytes.resize(size_t(archive::MemberSize(file)));
        archive::ReadMember(file, bytes.data(), int32_t(bytes.size()));
    }
    archive::CloseMember(file);
    return bytes;
}

namespace {

// A failed read clears `ok` for good and later reads yield zeros, so a parser can read several
// fields and test `ok` once. The byte vector is held by reference and must outlive the cursor.
struct Cursor {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool ok = true;
    bool Take(void* dest, size_t n) {
        if (!ok || at + n > bytes.size()) return ok = false;
        std::memcpy(dest, bytes.data() + at, n);
        at += n;
        return true;
    }
    int32_t I32() { int32_t v = 0; Take(&v, 4); return v; }
    uint8_t U8() { uint8_t v = 0; Take(&v, 1); return v; }
    std::vector<V3> Points(int32_t n) {
        std::vector<V3> v(n > 0 && ok ? size_t(n) : 0);
        // Points are copied raw, so V3 must be exactly three packed 4-byte floats.
        if (!v.empty()) Take(v.data(), v.size() * 12);
        return v;
    }
    void Skip(size_t n) {
        if (!ok || at + n > bytes.size()) ok = false; else at += n;
    }
};

}  // namespace

bool ParseMesh(const std::vector<uint8_t>& bytes, Mesh& mesh) {
    Cursor c{bytes};
    int32_t v = c.I32(), f = c.I32();
    // The size must match exactly before anything is allocated: 3 vertices and 1 face need 8 + 36
    // + 12 = 56 bytes.
    if (!c.ok || v <= 0 || f <= 0 || bytes.size() != 8 + 12 * size_t(v) + 12 * size_t(f)) return false;
    mesh.vertices = c.Points(v);
    mesh.faces.resize(size_t(f) * 3);
    c.Take(mesh.faces.data(), mesh.faces.size() * 4);
    return c.ok;
}

// Names and objects are appended, so pass a fresh SceneInfo. `pointCount` sets the length of every
// path in the file.
bool ParseScene(const std::vector<uint8_t>& bytes, SceneInfo& s) {
    Cursor c{bytes};
    s.pointCount = c.I32();
    int32_t textures = c.I32();
    if (!c.ok || s.pointCount <= 0 || textures < 0 || textures > 64) return false;
    for (int i = 0; i < textures; ++i) {
        uint8_t record[26];
        if (!c.Take(record, 26)) return false;
        // Byte 0 is the name's length, capped at 9; the rest of the record is ignored.
        s.textureNames.emplace_back(reinterpret_cast<char*>(record + 1), record[0] <= 9 ? record[0] : 9);
    }
    s.cameraCount = c.I32();
    for (int i = 0; i < s.cameraCount && c.ok; ++i) {
        c.Skip(4);
        std::vector<V3> eye = c.Points(s.pointCount);
        // Only the first camera's eye path is kept, but the others must still be consumed to reach
        // the objects.
        if (i == 0) s.eyePath = eye;
        c.Skip(12 * size_t(s.pointCount) + 4 * size_t(s.pointCount));
    }
    int32_t objects = c.I32();
    for (int i = 0; i < objects && c.ok; ++i) {
        SceneObjectInfo o;
        o.vertexCount = c.I32();
        o.vertices = c.Points(o.vertexCount);
        c.Skip(8 * size_t(o.vertexCount));
        o.faceCount = c.I32();
        c.Skip(12 * size_t(o.faceCount) + 12 * size_t(o.vertexCount));
        // Each flag byte sits right after the previous optional track, so this order can't change.
        if ((o.hasPath = c.U8() != 0)) o.path = c.Points(s.pointCount);
        if ((o.hasQuadPath = c.U8() != 0)) c.Skip(16 * size_t(s.pointCount));
        if ((o.hasScalePath = c.U8() != 0)) c.Skip(12 * size_t(s.pointCount));
        o.textureIndex = c.I32();
        s.objects.push_back(o);
    }
    c.I32();
    s.bytesRead = c.at;
    // Leftover bytes count as failure too, which exposes a wrong record size above.
    return c.ok && c.at == bytes.size();
}

// Vertices count in blocks of 80, rounded up: 80 give 7 steps, 81 give 8.
int MeshSteps(int32_t vertexCount) { return 6 + (vertexCount + 79) / 80; }

int SceneSteps(const SceneInfo& s) {
    int steps = s.cameraCount + int(s.textureNames.size());
    for (const SceneObjectInfo& o : s.objects) steps += 1 + o.hasPath + o.hasQuadPath + o.hasScalePath;
    return steps;
}

V3 EvalPath(const std::vector<V3>& path, float t) {
    int k = int(t);
    double u = double(t) - k;
    auto bez = [&](float p0, float c1, float c2, float p1) {
        double a = 1 - u;
        return float(a * a * a * p0 + 3 * a * a * u * c1 + 3 * a * u * u * c2 + u * u * u * p1);
    };
    // Segments share end points, so segment k starts at point 3k: t = 1.5 uses points 3 to 6 with
    // u = 0.5. The caller must keep t non-negative and supply at least 3k + 4 points.
    const V3* p = &path[size_t(3 * k)];
    return {bez(p[0].x, p[1].x, p[2].x, p[3].x), bez(p[0].y, p[1].y, p[2].y, p[3].y), bez(p[0].z, p[1].z, p[2].z, p[3].z)};
}

}  // namespace packtest
