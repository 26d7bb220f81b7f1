// ".p3d" scene files, read strictly in order: point count N, the texture
// table (26-byte records), cameras (fov and three N-point paths), objects
// (vertices, texture coordinates, faces, extras, up to three optional paths,
// texture index) and a trailing value. Every count is checked against the
// bytes left in the file before anything is allocated.
#include "assets/scene_file.h"

#include "assets/member_reader.h"
#include "display/loading_screen.h"
#include "display/texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace assets {

namespace {

constexpr int64_t kTextureRecordSize = 26;
constexpr uint8_t kMaxNameLength = 9;
// Smallest object record: two counts, three flag bytes, the texture index.
constexpr int64_t kMinObjectSize = 4 + 4 + 3 + 4;

static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Face) == 12);

std::string ObjectLabel(int32_t index) { return "object " + std::to_string(index); }

SceneFileTexture ParseTextureRecord(const uint8_t* record) {
    SceneFileTexture texture;
    // A length above 9 would run into the blend field: cut it to 9.
    texture.nameLength = std::min(record[0], kMaxNameLength);
    std::memcpy(texture.name, record + 1, texture.nameLength);
    std::memcpy(&texture.blend, record + 10, 4);
    std::memcpy(&texture.id, record + 14, 4);
    std::memcpy(&texture.uScale, record + 18, 4);
    std::memcpy(&texture.vScale, record + 22, 4);
    return texture;
}

bool ReadTextureTable(MemberReader& reader, SceneFile& scene) {
    if (!ReadInt32(reader, scene.textureCount) ||
        !CountFits(reader, scene.textureCount, kTextureRecordSize, "textures"))
        return false;
    std::vector<uint8_t> records(size_t(scene.textureCount * kTextureRecordSize));
    if (!ReadBytes(reader, records.data(), int64_t(records.size()))) return false;
    for (int32_t i = 0; i < scene.textureCount; ++i)
        scene.textures.push_back(ParseTextureRecord(records.data() + i * kTextureRecordSize));
    return true;
}

bool ReadCameras(MemberReader& reader, SceneFile& scene) {
    const int32_t n = scene.pointCount;
    if (!ReadInt32(reader, scene.cameraCount) ||
        !CountFits(reader, scene.cameraCount, 4 + 28 * int64_t(n), "cameras"))
        return false;
    scene.cameras.resize(size_t(scene.cameraCount));
    for (SceneFileCamera& camera : scene.cameras) {
        display::AdvanceLoadProgress();
        if (!ReadBytes(reader, &camera.fov, 4) ||
            !ReadArray(reader, camera.eyePath, n, "eye path points") ||
            !ReadArray(reader, camera.targetPath, n, "target path points") ||
            !ReadArray(reader, camera.extraPath, n, "extra path values"))
            return false;
    }
    return true;
}

// An optional path: a flag byte (any non-zero value means present), then
// `valuesPerPoint` floats per point.
template <typename T>
bool ReadOptionalPath(MemberReader& reader, int32_t n, bool& present, std::vector<T>& path,
                      int32_t valuesPerPoint, const char* what) {
    uint8_t flag = 0;
    if (!ReadByte(reader, flag)) return false;
    present = flag != 0;
    if (!present) return true;
    display::AdvanceLoadProgress();
    if (!CountFits(reader, n, 4 * int64_t(valuesPerPoint), what)) return false;
    const int32_t items = int32_t(n * int64_t(valuesPerPoint) * 4 / int64_t(sizeof(T)));
    return ReadArray(reader, path, items, what);
}

bool CheckObject(MemberReader& reader, const SceneFileObject& object, int32_t index,
                 int32_t textureCount) {
    for (int32_t f = 0; f < object.faceCount; ++f) {
        const Face& face = object.faces[f];
        for (int32_t v : {face.i0, face.i1, face.i2}) {
            if (v < 0 || v >= object.vertexCount) {
                return Refuse(reader, ObjectLabel(index) + " face " + std::to_string(f) +
                                          " uses vertex " + std::to_string(v) + " of " +
                                          std::to_string(object.vertexCount));
            }
        }
    }
    // A texture index outside the table is survivable: the object is kept
    // and drawn untextured.
    if (object.textureIndex < 0 || object.textureIndex >= textureCount) {
        std::fprintf(stderr, "quorvel: assets: %s: %s uses texture %d of %d, drawn untextured\n",
                     reader.name.c_str(), ObjectLabel(index).c_str(), int(object.textureIndex),
                     int(textureCount));
    }
    return true;
}

bool ReadObject(MemberReader& reader, SceneFileObject& object, int32_t n) {
    display::AdvanceLoadProgress();
    if (!ReadInt32(reader, object.vertexCount) ||
        !CountFits(reader, object.vertexCount, 12 + 8 + 12, "vertices") ||
        !ReadArray(reader, object.vertices, object.vertexCount, "vertices") ||
        !ReadArray(reader, object.texCoords, object.vertexCount, "texture coordinates") ||
        !ReadInt32(reader, object.faceCount) ||
        !ReadArray(reader, object.faces, object.faceCount, "faces") ||
        !ReadArray(reader, object.vertexExtras, object.vertexCount, "vertex extras"))
        return false;
    if (!ReadOptionalPath(reader, n, object.hasPath, object.path, 3, "path points") ||
        !ReadOptionalPath(reader, n, object.hasQuadPath, object.quadPath, 4, "quad path points") ||
        !ReadOptionalPath(reader, n, object.hasScalePath, object.scalePath, 3, "scale path points") ||
        !ReadInt32(reader, object.textureIndex))
        return false;
    object.useBaseColour = true;
    object.visible = true;
    return true;
}

bool ReadSceneFile(MemberReader& reader, const char* name, SceneFile& scene) {
    if (!OpenForReading(reader, name) || !ReadInt32(reader, scene.pointCount)) return false;
    if (scene.pointCount < 0) return Refuse(reader, std::to_string(scene.pointCount) + " path points");
    if (!ReadTextureTable(reader, scene) || !ReadCameras(reader, scene)) return false;
    if (!ReadInt32(reader, scene.objectCount) ||
        !CountFits(reader, scene.objectCount, kMinObjectSize, "objects"))
        return false;
    scene.objects.resize(size_t(scene.objectCount));
    for (int32_t i = 0; i < scene.objectCount; ++i) {
        if (!ReadObject(reader, scene.objects[i], scene.pointCount) ||
            !CheckObject(reader, scene.objects[i], i, scene.textureCount))
            return false;
    }
    return ReadInt32(reader, scene.trailingValue);
}

// Texture names come from the file: only a plain file name in the current
// directory or the archive may be opened, one without a directory part and
// one the archive accepts (no drive, stream, device name or trailing dot).
bool IsPlainFileName(const std::string& name) {
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && archive::IsPlainRelativeName(name);
}

}  // namespace

bool LoadSceneFile(SceneFile& scene, const char* name) {
    scene = SceneFile{};
    MemberReader reader;
    const bool complete = WithMemoryGuard(reader, [&] { return ReadSceneFile(reader, name, scene); });
    if (FinishReading(reader) && complete) return true;
    scene = SceneFile{};
    return false;
}

void LoadRawTextureSet(SceneFile& scene) {
    for (SceneFileTexture& texture : scene.textures) {
        display::AdvanceLoadProgress();
        const std::string name = std::string(texture.name, texture.nameLength) + ".raw";
        std::vector<uint8_t> pixels;
        if (IsPlainFileName(name)) {
            (void)display::ReadRawPicture(name.c_str(), 256, 256, 3, pixels);
        } else {
            std::string shown = name;
            std::replace(shown.begin(), shown.end(), '\0', '?');
            std::fprintf(stderr, "quorvel: assets: %s: not a plain file name\n", shown.c_str());
            display::MakePlaceholderPicture(256, 256, 3, pixels);
        }
        texture.id = 0;   // the file's value is never a texture of ours
        display::UploadTexture(texture.id, pixels.data(), 256, 256, 3, true);
    }
}

}  // namespace assets
