// ".p3d" scene files, read strictly in order: point count N, the texture
// table (26-byte records), cameras (fov and three N-point paths), objects
// (vertices, texture coordinates, faces, extras, up to three optional paths,
// texture index) and a trailing value. Every count is checked against the
// bytes left in the file before anything is allocated, and against what one
// scene file may ask for; every value must be finite.
#include "assets/scene_file.h"

#include "assets/member_reader.h"
#include "core/printable.h"
#include "display/loading_screen.h"
#include "display/texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace assets {

namespace {

constexpr int64_t kTextureRecordSize = 26;
constexpr uint8_t kMaxNameLength = 9;
// Smallest object record: two counts, three flag bytes, the texture index.
constexpr int64_t kMinObjectSize = 4 + 4 + 3 + 4;

// What one scene file may ask for. The demo's scenes draw four or five
// objects with two or three textures and look through the first camera
// only. Every texture entry costs a 256 x 256 picture uploaded with its
// mipmaps (some 350 KB), every camera and object a loading-screen step and
// every object a pass of the renderer each frame, so a small file could
// otherwise ask for gigabytes and minutes; the bounds leave hand-made scenes
// far more than the demo's own.
constexpr int32_t kMaxTextures = 64;
constexpr int32_t kMaxCameras = 64;
constexpr int32_t kMaxObjects = 1024;

static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Face) == 12);

std::string ObjectLabel(int32_t index) { return "object " + std::to_string(index); }

std::string CameraLabel(int32_t index) { return "camera " + std::to_string(index); }

// A count the file holds but no scene can use refuses the file.
bool WithinBound(MemberReader& reader, int32_t count, int32_t most, const char* what) {
    if (count <= most) return true;
    return Refuse(reader, std::to_string(count) + " " + what + ", more than the " + std::to_string(most) +
                              " a scene file may hold");
}

std::array<float, 1> Values(float v) { return {v}; }
std::array<float, 2> Values(const Vec2& v) { return {v.x, v.y}; }
std::array<float, 3> Values(const Vec3& v) { return {v.x, v.y, v.z}; }

// An infinite or NaN value refuses the file, as it refuses a mesh: nothing
// can be placed, scaled or textured with it. `what` names one item
// ("object 2 vertex").
template <typename T>
bool AllFinite(MemberReader& reader, const std::vector<T>& items, const std::string& what) {
    for (size_t k = 0; k < items.size(); ++k) {
        for (float value : Values(items[k])) {
            if (!std::isfinite(value))
                return Refuse(reader, what + " " + std::to_string(k) + " holds " + std::to_string(value) +
                                          ", not a finite number");
        }
    }
    return true;
}

bool IsFinite(MemberReader& reader, float value, const std::string& what) {
    if (std::isfinite(value)) return true;
    return Refuse(reader, what + " is " + std::to_string(value) + ", not a finite number");
}

// "1,234,567": the counts of repeated problems.
std::string WithThousands(int64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Objects whose texture index lies outside the table: kept and drawn
// untextured, and said once for them all.
struct UntexturedObjects {
    std::string first;  // the first one's problem
    int32_t count = 0;
};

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
        !CountFits(reader, scene.textureCount, kTextureRecordSize, "textures") ||
        !WithinBound(reader, scene.textureCount, kMaxTextures, "textures"))
        return false;
    std::vector<uint8_t> records(size_t(scene.textureCount * kTextureRecordSize));
    if (!ReadBytes(reader, records.data(), int64_t(records.size()))) return false;
    for (int32_t i = 0; i < scene.textureCount; ++i) {
        const SceneFileTexture texture = ParseTextureRecord(records.data() + i * kTextureRecordSize);
        const std::string label = "texture " + std::to_string(i);
        if (!IsFinite(reader, texture.blend, label + " blend") || !IsFinite(reader, texture.uScale, label + " u scale") ||
            !IsFinite(reader, texture.vScale, label + " v scale"))
            return false;
        scene.textures.push_back(texture);
    }
    return true;
}

bool ReadCameras(MemberReader& reader, SceneFile& scene) {
    const int32_t n = scene.pointCount;
    if (!ReadInt32(reader, scene.cameraCount) ||
        !CountFits(reader, scene.cameraCount, 4 + 28 * int64_t(n), "cameras") ||
        !WithinBound(reader, scene.cameraCount, kMaxCameras, "cameras"))
        return false;
    scene.cameras.resize(size_t(scene.cameraCount));
    for (int32_t i = 0; i < scene.cameraCount; ++i) {
        SceneFileCamera& camera = scene.cameras[size_t(i)];
        const std::string label = CameraLabel(i);
        display::AdvanceLoadProgress();
        if (!ReadBytes(reader, &camera.fov, 4) || !IsFinite(reader, camera.fov, label + " field of view") ||
            !ReadArray(reader, camera.eyePath, n, "eye path points") ||
            !AllFinite(reader, camera.eyePath, label + " eye path point") ||
            !ReadArray(reader, camera.targetPath, n, "target path points") ||
            !AllFinite(reader, camera.targetPath, label + " target path point") ||
            !ReadArray(reader, camera.extraPath, n, "extra path values") ||
            !AllFinite(reader, camera.extraPath, label + " extra path value"))
            return false;
    }
    return true;
}

// An optional path: a flag byte (any non-zero value means present), then
// `valuesPerPoint` floats per point.
template <typename T>
bool ReadOptionalPath(MemberReader& reader, int32_t n, bool& present, std::vector<T>& path,
                      int32_t valuesPerPoint, const char* what, const std::string& item) {
    uint8_t flag = 0;
    if (!ReadByte(reader, flag)) return false;
    present = flag != 0;
    if (!present) return true;
    display::AdvanceLoadProgress();
    if (!CountFits(reader, n, 4 * int64_t(valuesPerPoint), what)) return false;
    const int32_t items = int32_t(n * int64_t(valuesPerPoint) * 4 / int64_t(sizeof(T)));
    return ReadArray(reader, path, items, what) && AllFinite(reader, path, item);
}

bool CheckObject(MemberReader& reader, const SceneFileObject& object, int32_t index,
                 int32_t textureCount, UntexturedObjects& untextured) {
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
        if (untextured.count++ == 0)
            untextured.first = ObjectLabel(index) + " uses texture " + std::to_string(object.textureIndex) + " of " +
                               std::to_string(textureCount) + ", drawn untextured";
    }
    return true;
}

bool ReadObject(MemberReader& reader, SceneFileObject& object, int32_t index, int32_t n) {
    const std::string label = ObjectLabel(index);
    display::AdvanceLoadProgress();
    if (!ReadInt32(reader, object.vertexCount) ||
        !CountFits(reader, object.vertexCount, 12 + 8 + 12, "vertices") ||
        !ReadArray(reader, object.vertices, object.vertexCount, "vertices") ||
        !AllFinite(reader, object.vertices, label + " vertex") ||
        !ReadArray(reader, object.texCoords, object.vertexCount, "texture coordinates") ||
        !AllFinite(reader, object.texCoords, label + " texture coordinate") ||
        !ReadInt32(reader, object.faceCount) ||
        !ReadArray(reader, object.faces, object.faceCount, "faces") ||
        !ReadArray(reader, object.vertexExtras, object.vertexCount, "vertex extras") ||
        !AllFinite(reader, object.vertexExtras, label + " vertex extra"))
        return false;
    if (!ReadOptionalPath(reader, n, object.hasPath, object.path, 3, "path points", label + " path point") ||
        !ReadOptionalPath(reader, n, object.hasQuadPath, object.quadPath, 4, "quad path points",
                          label + " quad path value") ||
        !ReadOptionalPath(reader, n, object.hasScalePath, object.scalePath, 3, "scale path points",
                          label + " scale path point") ||
        !ReadInt32(reader, object.textureIndex))
        return false;
    object.useBaseColour = true;
    object.visible = true;
    return true;
}

bool ReadSceneFile(MemberReader& reader, const char* name, SceneFile& scene, UntexturedObjects& untextured) {
    if (!OpenForReading(reader, name) || !ReadInt32(reader, scene.pointCount)) return false;
    if (scene.pointCount < 0) return Refuse(reader, std::to_string(scene.pointCount) + " path points");
    if (!ReadTextureTable(reader, scene) || !ReadCameras(reader, scene)) return false;
    if (!ReadInt32(reader, scene.objectCount) ||
        !CountFits(reader, scene.objectCount, kMinObjectSize, "objects") ||
        !WithinBound(reader, scene.objectCount, kMaxObjects, "objects"))
        return false;
    scene.objects.resize(size_t(scene.objectCount));
    for (int32_t i = 0; i < scene.objectCount; ++i) {
        if (!ReadObject(reader, scene.objects[i], i, scene.pointCount) ||
            !CheckObject(reader, scene.objects[i], i, scene.textureCount, untextured))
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
    UntexturedObjects untextured;
    const bool complete = WithMemoryGuard(reader, [&] { return ReadSceneFile(reader, name, scene, untextured); });
    if (!FinishReading(reader) || !complete) {
        scene = SceneFile{};
        return false;
    }
    if (untextured.count > 0) {
        const std::string more = untextured.count > 1 ? " ... and " + WithThousands(untextured.count - 1) + " more" : "";
        std::fprintf(stderr, "quorvel: assets: %s: %s%s\n", reader.name.c_str(), untextured.first.c_str(),
                     more.c_str());
    }
    return true;
}

void LoadRawTextureSet(SceneFile& scene) {
    // Entries that name one picture share its texture: it is read, and said
    // to be missing, once.
    std::map<std::string, TextureId> loaded;
    for (SceneFileTexture& texture : scene.textures) {
        display::AdvanceLoadProgress();
        const std::string name = std::string(texture.name, texture.nameLength) + ".raw";
        if (const auto earlier = loaded.find(name); earlier != loaded.end()) {
            texture.id = earlier->second;
            continue;
        }
        std::vector<uint8_t> pixels;
        if (IsPlainFileName(name)) {
            (void)display::ReadRawPicture(name.c_str(), 256, 256, 3, pixels);
        } else {
            std::string shown = name;
            std::replace(shown.begin(), shown.end(), '\0', '?');
            std::fprintf(stderr, "quorvel: assets: %s: not a plain file name\n", core::Printable(shown).c_str());
            display::MakePlaceholderPicture(256, 256, 3, pixels);
        }
        texture.id = 0;   // the file's value is never a texture of ours
        display::UploadTexture(texture.id, pixels.data(), 256, 256, 3, true);
        loaded.emplace(name, texture.id);
    }
}

}  // namespace assets
