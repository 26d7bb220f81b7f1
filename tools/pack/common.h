// Shared pieces of the asset-pack generator: deterministic maths, a small
// PRNG, periodic noise, float images and the list of pack members.
//
// Every byte the generator writes must be the same on every run and machine,
// so nothing here uses the C library's transcendental functions or the
// standard random distributions (whose results may differ between builds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

inline constexpr double kPi = 3.14159265358979323846;

// ---- deterministic maths (plain IEEE double arithmetic and sqrt only) ----
double Sin(double x);
double Cos(double x);
double Exp(double x);
double Log(double x);           // natural logarithm, x > 0
double Pow(double x, double y); // x > 0
double Atan2(double y, double x);
double Clamp(double v, double lo, double hi);
double Mix(double a, double b, double t);
double SmoothStep(double e0, double e1, double x);
double Fract(double x);

// ---- pseudo-random numbers: splitmix64 ----
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    double Uniform();                       // [0, 1)
    double Range(double lo, double hi);     // [lo, hi)
    int Below(int n);                       // 0 .. n-1
private:
    uint64_t state_;
};

// ---- noise that tiles: lattice period given in lattice cells ----
double ValueNoise(double x, double y, int period, uint32_t seed);          // 0..1
double FractalNoise(double x, double y, int period, int octaves, uint32_t seed);  // 0..1
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c);

// ---- images: float channels 0..1, row 0 first ----
struct Image {
    int width = 0;
    int height = 0;
    int channels = 3;              // 3 = RGB, 4 = RGBA
    std::vector<float> px;

    Image() = default;
    Image(int w, int h, int ch) : width(w), height(h), channels(ch), px(size_t(w) * h * ch, 0.0f) {}
    float* At(int x, int y) { return &px[(size_t(y) * width + x) * channels]; }
    const float* At(int x, int y) const { return &px[(size_t(y) * width + x) * channels]; }
};

struct Rgb {
    double r = 0, g = 0, b = 0;
};
Rgb MixRgb(const Rgb& a, const Rgb& b, double t);

// Quantises to bytes (round to nearest, clamped), RGB or RGBA as the image is.
std::vector<uint8_t> ToBytes(const Image& image);
// Alpha-over: paints colour with coverage a onto pixel (x, y); keeps the
// destination alpha as max(dst, a) for RGBA images.
void Blend(Image& image, int x, int y, const Rgb& colour, double a);
void Add(Image& image, int x, int y, const Rgb& colour, double a);

// A single-channel coverage mask, used for text and shapes before colouring.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> a;
    Mask() = default;
    Mask(int w, int h) : width(w), height(h), a(size_t(w) * h, 0.0f) {}
    float& At(int x, int y) { return a[size_t(y) * width + x]; }
    float At(int x, int y) const { return a[size_t(y) * width + x]; }
};
Mask BlurMask(const Mask& mask, int radiusX, int radiusY, int passes);
void PaintMask(Image& image, const Mask& mask, const Rgb& colour, double opacity, bool additive);

// ---- text (FreeType over a DejaVu font) ----
enum class Font { Sans, SansBold, Mono, MonoBold, Serif, SerifBold, Condensed };
// Renders text into mask with its baseline at y and its left edge at x.
// sizePx is the glyph height; xScale widens (> 1) or narrows the glyphs so the
// text looks right once the picture is stretched onto the screen.
void DrawText(Mask& mask, Font font, double sizePx, double xScale, double x, double y, const std::string& text);
double TextWidth(Font font, double sizePx, double xScale, const std::string& text);
void DrawTextCentered(Mask& mask, Font font, double sizePx, double xScale, double cx, double y, const std::string& text);
bool FontsAvailable();

// ---- the pack ----
struct Member {
    std::string name;
    std::vector<uint8_t> bytes;
    int width = 0, height = 0, channels = 0;   // pictures only, for the contact sheet
};
using MemberList = std::vector<Member>;

void AddPicture(MemberList& members, const std::string& name, const Image& image);

// Little-endian writers for the binary formats.
void PutI32(std::vector<uint8_t>& out, int32_t v);
void PutF32(std::vector<uint8_t>& out, float v);
void PutU8(std::vector<uint8_t>& out, uint8_t v);

// ---- the parts of the pack, one file each ----
void AddFramePictures(MemberList& members);     // the 392 looping 32 x 32 frames
void AddScreenPictures(MemberList& members);    // loading screen, frame overlay, backgrounds, overlays
void AddTextPictures(MemberList& members);      // captions, credits, names band, logo, labels
void AddSurfaceTextures(MemberList& members);   // environment maps, sprites, tunnel, terrain tiles
void AddMeshes(MemberList& members);            // "6._3d", "kocka2._3d", "m1._3d" .. "m8._3d"
void AddSceneFiles(MemberList& members);        // "star.p3d", "d1.p3d" and their textures
void AddMaps(MemberList& members);              // the four landscape maps
std::vector<uint8_t> MakeMusic(double* seconds);

bool WriteZip(const std::string& path, const MemberList& members);
bool WriteContactSheet(const std::string& path, const MemberList& members, int thumbHeight);

}  // namespace pack
