// Drawing a keyframed scene file at a fractional time t. Paths are chains of
// cubic Bezier segments (points 3k .. 3k+3 form segment k, t's integer part
// picks the segment). The camera lives entirely in the projection matrix;
// the model-view matrix holds only the object's own placement and rotation.
#include "effects/scene_renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace effects {

namespace {

constexpr double kAspect = 4.0 / 3.0;
constexpr double kNear = 0.1;
constexpr double kObjectFar = 100000.0;
constexpr double kRevealFar = 1000.0;
constexpr float kSceneScale = 0.05f;

struct Camera {
    Vec3 eye, target;
    float fov = 0.0f;
};

Camera CameraAt(const assets::SceneFile& scene, float t) {
    const assets::SceneFileCamera& first = scene.cameras.front();
    return Camera{EvalScenePath(first.eyePath, t), EvalScenePath(first.targetPath, t), first.fov};
}

// perspective × scale × lookAt on the projection stack (which holds identity).
void BuildProjection(const Camera& camera, double farPlane) {
    glMatrixMode(GL_PROJECTION);
    gluPerspective(camera.fov, kAspect, kNear, farPlane);
    glScalef(kSceneScale, kSceneScale, kSceneScale);
    gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, camera.target.x, camera.target.y,
              camera.target.z, 0.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
}

void ApplyModelAngles() {
    glRotatef(Scenes.sceneFile.modelAngles.x, 1.0f, 0.0f, 0.0f);
    glRotatef(Scenes.sceneFile.modelAngles.y, 0.0f, 1.0f, 0.0f);
    glRotatef(Scenes.sceneFile.modelAngles.z, 0.0f, 0.0f, 1.0f);
}

// The object's texture entry; an index outside the table (only possible in
// a scene not made by the loader) draws untextured with unit scales.
const assets::SceneFileTexture& TextureOf(const assets::SceneFile& scene,
                                          const assets::SceneFileObject& object) {
    static const assets::SceneFileTexture kNone{};
    const int32_t index = object.textureIndex;
    if (index < 0 || index >= int32_t(scene.textures.size())) return kNone;
    return scene.textures[index];
}

// Texture matrix reset, texture bound, both matrices identity, then the
// object's translation (and, for the reveal, its scale path) on the model-view.
void PlaceObject(const assets::SceneFileObject& object, const assets::SceneFileTexture& texture,
                 float t, bool useScalePath) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (object.hasPath) {
        const Vec3 p = EvalScenePath(object.path, t);
        glTranslatef(p.x, p.y, p.z);
    }
    if (useScalePath && object.hasScalePath) {
        const Vec3 s = EvalScenePath(object.scalePath, t);
        glScalef(s.x, s.y, s.z);
    }
}

bool FaceInRange(const assets::SceneFileObject& object, const Face& face) {
    const uint32_t count = uint32_t(std::min<size_t>(object.vertices.size(), object.texCoords.size()));
    return uint32_t(face.i0) < count && uint32_t(face.i1) < count && uint32_t(face.i2) < count;
}

void DrawFlatTexturedObject(const assets::SceneFileObject& object,
                            const assets::SceneFileTexture& texture, float alpha, float r,
                            float g, float b) {
    const Vec3 colour = object.useBaseColour ? Scenes.sceneFile.baseColour : Vec3{r, g, b};
    for (const Face& face : object.faces) {
        if (!FaceInRange(object, face)) continue;
        glBegin(GL_POLYGON);
            for (int32_t v : {face.i0, face.i1, face.i2}) {
                const Vec2 uv = object.texCoords[v];
                const Vec3 p = object.vertices[v];
                glColor4f(colour.x, colour.y, colour.z, alpha);
                glTexCoord2f(static_cast<float>(1.0 - double(texture.uScale) * uv.x),
                             static_cast<float>(1.0 - double(texture.vScale) * uv.y));
                glVertex3f(p.x, p.y, p.z);
            }
        glEnd();
    }
}

// Two passes per face: flat grey-blue that darkens towards (0, 0, 50), then
// the texture blended in with an opacity that grows towards that point.
void DrawRevealFace(const assets::SceneFileObject& object, const assets::SceneFileTexture& texture,
                    const Face& face) {
    const int32_t corners[3] = {face.i0, face.i1, face.i2};
    float closeness[3];
    for (int i = 0; i < 3; ++i) {
        const Vec3 p = object.vertices[corners[i]];
        closeness[i] = ProximityFalloff(p.x, p.y, p.z);
    }
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glBegin(GL_POLYGON);
        for (int i = 0; i < 3; ++i) {
            const double s = 1.0 - closeness[i];
            glColor3f(static_cast<float>(s - 0.1), static_cast<float>(s - 0.1), static_cast<float>(s));
            const Vec3 p = object.vertices[corners[i]];
            glVertex3f(p.x, p.y, p.z);
        }
    glEnd();

    glDepthMask(GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_POLYGON);
        for (int i = 0; i < 3; ++i) {
            const Vec2 uv = object.texCoords[corners[i]];
            const Vec3 p = object.vertices[corners[i]];
            glColor4f(1.0f, 1.0f, 1.0f, static_cast<float>(1.5 * closeness[i]));
            // Unlike DrawSceneObject, v is not mirrored here.
            glTexCoord2f(static_cast<float>(1.0 - double(texture.uScale) * uv.x),
                         static_cast<float>(double(texture.vScale) * uv.y));
            glVertex3f(p.x, p.y, p.z);
        }
    glEnd();
    glDisable(GL_BLEND);
}

}  // namespace

double CubicBezier(double u, double p0, double d0, double d1, double p1) {
    const double v = 1.0 - u;
    return v * v * (v * p0 + 3.0 * u * (p0 + d0)) + u * u * (u * p1 + 3.0 * v * (p1 - d1));
}

float ProximityFalloff(float x, float y, float z) {
    const double dz = double(z) - 50.0;
    const double distance = std::sqrt(double(x) * x + double(y) * y + dz * dz);
    return static_cast<float>(std::clamp(1.0 - distance / 101.0, 0.0, 1.0));
}

Vec3 EvalScenePath(const std::vector<Vec3>& path, float t) {
    // A path too short for one segment yields its last point (the origin when
    // empty); times before the start give the first point, times beyond the
    // last segment its end.
    if (path.empty()) return Vec3{};
    const int32_t segments = int32_t((path.size() - 1) / 3);
    if (segments == 0) return path.back();
    if (!(t >= 0.0f)) return path.front();
    if (t >= float(segments)) return path[size_t(3 * segments)];
    const int32_t k = static_cast<int32_t>(t);
    const double u = double(t) - k;
    const Vec3* p = &path[size_t(3 * k)];
    auto coordinate = [&](float Vec3::*c) {
        return static_cast<float>(CubicBezier(u, p[0].*c, double(p[1].*c) - p[0].*c,
                                              double(p[3].*c) - p[2].*c, p[3].*c));
    };
    return Vec3{coordinate(&Vec3::x), coordinate(&Vec3::y), coordinate(&Vec3::z)};
}

void SetBaseColour(float r, float g, float b) { Scenes.sceneFile.baseColour = Vec3{r, g, b}; }

void DrawSceneObject(const assets::SceneFile& scene, float t, int32_t objectIndex, float alpha,
                     float r, float g, float b) {
    if (Scenes.sceneFile.clearOnDraw) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A refused (empty) scene or an index outside it draws nothing.
    if (scene.cameras.empty() || objectIndex < 0 || objectIndex >= int32_t(scene.objects.size()))
        return;
    glEnable(GL_TEXTURE_2D);
    const Camera camera = CameraAt(scene, t);
    const assets::SceneFileObject& object = scene.objects[objectIndex];
    const assets::SceneFileTexture& texture = TextureOf(scene, object);
    PlaceObject(object, texture, t, false);
    BuildProjection(camera, kObjectFar);
    ApplyModelAngles();
    DrawFlatTexturedObject(object, texture, alpha, r, g, b);
}

void DrawSceneReveal(const assets::SceneFile& scene, float t) {
    if (Scenes.sceneFile.clearOnDraw) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (scene.cameras.empty()) return;
    const Camera camera = CameraAt(scene, t);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // In force only when no object is visible.
    BuildProjection(camera, kObjectFar);
    Scenes.sceneFile.lastSceneEye = camera.eye;

    for (const assets::SceneFileObject& object : scene.objects) {
        if (!object.visible) continue;
        const assets::SceneFileTexture& texture = TextureOf(scene, object);
        // Additive set-up: it governs only the first pass of the first face,
        // since every face ends with blending off.
        if (texture.blend != 0.0f) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            glBlendFunc(GL_ONE, GL_ONE);
        }
        PlaceObject(object, texture, t, true);
        BuildProjection(camera, kRevealFar);
        ApplyModelAngles();
        for (const Face& face : object.faces)
            if (FaceInRange(object, face)) DrawRevealFace(object, texture, face);
    }
}

}  // namespace effects
