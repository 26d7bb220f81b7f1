// Vector drawing with GDI+: a picture drawn antialiased into a bitmap and
// written as PNG by the imaging component (platform/png_codec.h), or the
// same drawing written out as SVG elements, with GDI+ measuring its text.
// GDI+ has no SVG writer of its own, so this file keeps the transform and
// the clips itself and gives each element what applies to it.
#include "platform/canvas.h"

#include "core/wide_text.h"
#include "platform/png_codec.h"

#include <windows.h>

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using namespace Gdiplus::DllExports;
using Gdiplus::GpStatus;

namespace {

// What is drawn with and into: the colour, the font, the line joins, the
// transform and the clips opened since the state was saved.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
};

struct DrawState {
    double r = 0, g = 0, b = 0, alpha = 1;
    std::wstring family;    // the family text is drawn in (the asked one, or the fallback)
    double fontSize = 10;
    bool bold = false;
    Gdiplus::GpFont* font = nullptr;  // one of Canvas::fonts
    bool bevelJoins = false;
    Matrix transform;
    int openClips = 0;  // SVG groups opened by ClipRectangle
    Gdiplus::GraphicsState saved = 0;
};

// A font made for a family, size and weight asked for.
struct MadeFont {
    std::wstring asked;
    double size;
    bool bold;
    Gdiplus::GpFont* font;
    std::wstring family;  // the family it was made in
};

}  // namespace

struct Canvas {
    bool svg = false;
    Gdiplus::GpGraphics* graphics = nullptr;  // the bitmap's, or a small one that only measures (SVG)
    Gdiplus::GpStringFormat* format = nullptr;
    std::vector<MadeFont> fonts;
    std::vector<Gdiplus::GpFontFamily*> families;
    DrawState state;
    std::vector<DrawState> savedStates;
    std::vector<std::vector<Gdiplus::PointF>> path;  // polylines, each begun by MoveTo
    std::string svgBody;
    int clipCount = 0;
    std::string failure;  // the first step GDI+ refused
};

namespace {

void Check(Canvas& canvas, GpStatus status, const char* step) {
    if (status == Gdiplus::Ok || !canvas.failure.empty()) return;
    char text[96];
    std::snprintf(text, sizeof text, "GDI+ %s failed (status %d)", step, static_cast<int>(status));
    canvas.failure = text;
}

Gdiplus::ARGB Argb(const DrawState& s) {
    auto channel = [](double v) { return static_cast<Gdiplus::ARGB>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return channel(s.alpha) << 24 | channel(s.r) << 16 | channel(s.g) << 8 | channel(s.b);
}

// Families found on Windows and, with Debian's fonts-wine, under Wine.
constexpr const wchar_t* kFallbackFamilies[] = {L"Segoe UI", L"Tahoma", L"Arial"};

// The family asked for, or where the machine has not got it (a Windows
// machine has no DejaVu; Wine only the fonts it is given) another that it
// has, the first installed one at the last, so that the labels always draw.
Gdiplus::GpFontFamily* Family(Canvas& canvas, const std::wstring& name) {
    Gdiplus::GpFontFamily* family = nullptr;
    if (GdipCreateFontFamilyFromName(name.c_str(), nullptr, &family) != Gdiplus::Ok) family = nullptr;
    for (const wchar_t* fallback : kFallbackFamilies)
        if (!family && GdipCreateFontFamilyFromName(fallback, nullptr, &family) != Gdiplus::Ok) family = nullptr;
    if (!family) {
        Gdiplus::GpFontCollection* installed = nullptr;
        INT count = 0, found = 0;
        Gdiplus::GpFontFamily* first = nullptr;
        if (GdipNewInstalledFontCollection(&installed) == Gdiplus::Ok &&
            GdipGetFontCollectionFamilyCount(installed, &count) == Gdiplus::Ok && count > 0 &&
            GdipGetFontCollectionFamilyList(installed, 1, &first, &found) == Gdiplus::Ok && found == 1 &&
            GdipCloneFontFamily(first, &family) != Gdiplus::Ok)
            family = nullptr;
    }
    if (!family) {
        Check(canvas, Gdiplus::FontFamilyNotFound, "finding any font");
        return nullptr;
    }
    canvas.families.push_back(family);
    return family;
}

// Numbers in SVG: up to six significant digits, as printf's %g gives them.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::abs(value) < 1e-9 ? 0.0 : value);
    return text;
}

// SVG is written piece by piece, each piece appended to the text.
void Append(std::string& out, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out += part;
}

std::string SvgColour(const DrawState& s) {
    std::string colour;
    Append(colour, {"rgb(", Number(s.r * 100), "%,", Number(s.g * 100), "%,", Number(s.b * 100), "%)"});
    return colour;
}

std::string SvgTransform(const Matrix& m) {
    if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0) return "";
    std::string text;
    Append(text, {" transform=\"matrix(", Number(m.a), ",", Number(m.b), ",", Number(m.c), ",", Number(m.d), ",",
                  Number(m.e), ",", Number(m.f), ")\""});
    return text;
}

// Text as XML character data: markup escaped, and the control characters
// XML cannot hold at all shown as U+FFFD.
std::string SvgText(const std::wstring& wide) {
    std::string text;
    for (char c : core::Utf8Text(wide)) {
        if (c == '&') text += "&amp;";
        else if (c == '<') text += "&lt;";
        else if (c == '>') text += "&gt;";
        else if (c == '"') text += "&quot;";
        else if (static_cast<unsigned char>(c) < 0x20) text += "\xEF\xBF\xBD";
        else text += c;
    }
    return text;
}

// Later transforms apply first, as in cairo: m = m * step.
void Multiply(Matrix& m, const Matrix& step) {
    const Matrix o = m;
    m.a = o.a * step.a + o.c * step.b;
    m.b = o.b * step.a + o.d * step.b;
    m.c = o.a * step.c + o.c * step.d;
    m.d = o.b * step.c + o.d * step.d;
    m.e = o.a * step.e + o.c * step.f + o.e;
    m.f = o.b * step.e + o.d * step.f + o.f;
}

void ReleaseCanvas(Canvas& canvas) {
    for (const MadeFont& made : canvas.fonts) GdipDeleteFont(made.font);
    for (Gdiplus::GpFontFamily* family : canvas.families) GdipDeleteFontFamily(family);
    if (canvas.format) GdipDeleteStringFormat(canvas.format);
    if (canvas.graphics) GdipDeleteGraphics(canvas.graphics);
    canvas.fonts.clear();
    canvas.families.clear();
    canvas.format = nullptr;
    canvas.graphics = nullptr;
}

// The library for the length of one picture.
struct GdiplusSession {
    ULONG_PTR token = 0;
    GpStatus status;
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        status = Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    ~GdiplusSession() {
        if (status == Gdiplus::Ok) Gdiplus::GdiplusShutdown(token);
    }
};

// Antialiased shapes and text, with pixel centres at half units as cairo
// has them (a one-unit line on x = 10.5 covers column 10 alone): GDI+ has
// them at whole ones, so everything moves half a pixel up and left. (Its
// own half-pixel mode moves the other way under Wine.)
void SetUpGraphics(Canvas& canvas) {
    Check(canvas, GdipSetSmoothingMode(canvas.graphics, Gdiplus::SmoothingModeAntiAlias), "setting antialiasing");
    Check(canvas, GdipTranslateWorldTransform(canvas.graphics, -0.5f, -0.5f, Gdiplus::MatrixOrderPrepend),
          "setting pixel centres");
    Check(canvas, GdipSetTextRenderingHint(canvas.graphics, Gdiplus::TextRenderingHintAntiAlias),
          "setting text antialiasing");
    Check(canvas, GdipSetPageUnit(canvas.graphics, Gdiplus::UnitPixel), "setting the page unit");
    // Text measured and drawn without GDI+'s padding, trailing blanks included.
    Gdiplus::GpStringFormat* typographic = nullptr;
    Check(canvas, GdipStringFormatGetGenericTypographic(&typographic), "making the text format");
    if (typographic) Check(canvas, GdipCloneStringFormat(typographic, &canvas.format), "making the text format");
    if (canvas.format)
        Check(canvas,
              GdipSetStringFormatFlags(canvas.format,
                                       Gdiplus::StringFormatFlagsMeasureTrailingSpaces | Gdiplus::StringFormatFlagsNoWrap |
                                           Gdiplus::StringFormatFlagsNoClip),
              "making the text format");
}

// The picture's pixels, top row first, as RGB.
core::RgbImage RgbOf(const std::vector<uint32_t>& bgra, int width, int height) {
    core::RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (size_t i = 0; i < bgra.size(); ++i) {
        image.pixels[i * 3] = static_cast<uint8_t>(bgra[i] >> 16);
        image.pixels[i * 3 + 1] = static_cast<uint8_t>(bgra[i] >> 8);
        image.pixels[i * 3 + 2] = static_cast<uint8_t>(bgra[i]);
    }
    return image;
}

bool DrawPng(int width, int height, const std::function<void(Canvas&)>& draw, std::string& bytes,
             std::string& error) {
    Canvas canvas;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xffffffffu);
    Gdiplus::GpBitmap* bitmap = nullptr;
    Check(canvas,
          GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppRGB,
                                    reinterpret_cast<BYTE*>(pixels.data()), &bitmap),
          "making the bitmap");
    if (bitmap) Check(canvas, GdipGetImageGraphicsContext(bitmap, &canvas.graphics), "drawing on the bitmap");
    if (canvas.graphics) {
        SetUpGraphics(canvas);
        draw(canvas);
        // Everything drawn reaches the pixels before they are read.
        GdipFlush(canvas.graphics, Gdiplus::FlushIntentionSync);
    }
    ReleaseCanvas(canvas);
    if (bitmap) GdipDisposeImage(bitmap);
    if (!canvas.failure.empty()) {
        error = canvas.failure;
        return false;
    }
    std::vector<uint8_t> png;
    if (!EncodePngBytes(RgbOf(pixels, width, height), png, error)) return false;
    bytes.assign(png.begin(), png.end());
    return true;
}

bool DrawSvg(int width, int height, const std::function<void(Canvas&)>& draw, std::string& bytes,
             std::string& error) {
    Canvas canvas;
    canvas.svg = true;
    uint32_t pixel = 0;
    Gdiplus::GpBitmap* bitmap = nullptr;
    Check(canvas, GdipCreateBitmapFromScan0(1, 1, 4, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(&pixel), &bitmap),
          "making the bitmap that measures text");
    if (bitmap) Check(canvas, GdipGetImageGraphicsContext(bitmap, &canvas.graphics), "measuring text");
    if (canvas.graphics) {
        SetUpGraphics(canvas);
        draw(canvas);
    }
    while (!canvas.savedStates.empty()) RestoreState(canvas);  // groups a drawing left open
    for (; canvas.state.openClips > 0; --canvas.state.openClips) canvas.svgBody += "</g>\n";
    ReleaseCanvas(canvas);
    if (bitmap) GdipDisposeImage(bitmap);
    if (!canvas.failure.empty()) {
        error = canvas.failure;
        return false;
    }
    const std::string w = std::to_string(width), h = std::to_string(height);
    Append(bytes, {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", w,
                   "\" height=\"", h, "\" viewBox=\"0 0 ", w, " ", h, "\" version=\"1.1\">\n<rect width=\"", w,
                   "\" height=\"", h, "\" style=\"fill:rgb(100%,100%,100%)\"/>\n", canvas.svgBody, "</svg>\n"});
    return true;
}

}  // namespace

bool CanvasAvailable() { return true; }

bool DrawPicture(int width, int height, bool svg, const std::function<void(Canvas&)>& draw, std::string& bytes,
                 std::string& error) {
    bytes.clear();
    GdiplusSession session;
    if (session.status != Gdiplus::Ok) {
        error = "GDI+ cannot be started (status " + std::to_string(static_cast<int>(session.status)) + ")";
        return false;
    }
    const bool drawn = svg ? DrawSvg(width, height, draw, bytes, error) : DrawPng(width, height, draw, bytes, error);
    if (!drawn) bytes.clear();
    return drawn;
}

void SetColour(Canvas& canvas, double r, double g, double b, double alpha) {
    canvas.state.r = r;
    canvas.state.g = g;
    canvas.state.b = b;
    canvas.state.alpha = alpha;
}

void SetFont(Canvas& canvas, const char* family, double size, bool bold) {
    DrawState& s = canvas.state;
    const std::wstring asked = core::WideText(family);
    s.fontSize = size;
    s.bold = bold;
    // Every label sets its font: one made before is taken again.
    for (const MadeFont& made : canvas.fonts) {
        if (made.asked != asked || made.size != size || made.bold != bold) continue;
        s.font = made.font;
        s.family = made.family;
        return;
    }
    s.font = nullptr;
    Gdiplus::GpFontFamily* chosen = Family(canvas, asked);
    if (!chosen) return;
    Gdiplus::GpFont* font = nullptr;
    const auto emSize = static_cast<Gdiplus::REAL>(size);
    // A family without a bold face is drawn in its regular one.
    if (!bold || GdipCreateFont(chosen, emSize, Gdiplus::FontStyleBold, Gdiplus::UnitPixel, &font) != Gdiplus::Ok)
        Check(canvas, GdipCreateFont(chosen, emSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel, &font),
              "making a font");
    if (!font) return;
    WCHAR name[LF_FACESIZE] = L"";
    GdipGetFamilyName(chosen, name, LANG_NEUTRAL);
    canvas.fonts.push_back({asked, size, bold, font, name});
    s.font = font;
    s.family = name;
}

double TextAdvance(Canvas& canvas, const std::string& text) {
    if (!canvas.state.font || text.empty()) return 0;
    const std::wstring wide = core::WideText(text);
    Gdiplus::RectF layout{0, 0, 0, 0}, box{0, 0, 0, 0};
    Check(canvas,
          GdipMeasureString(canvas.graphics, wide.c_str(), static_cast<INT>(wide.size()), canvas.state.font, &layout,
                            canvas.format, &box, nullptr, nullptr),
          "measuring text");
    return box.Width;
}

void ShowText(Canvas& canvas, double x, double y, const std::string& text) {
    const DrawState& s = canvas.state;
    if (!s.font || text.empty()) return;
    const std::wstring wide = core::WideText(text);
    if (canvas.svg) {
        Append(canvas.svgBody, {"<text x=\"", Number(x), "\" y=\"", Number(y), "\" xml:space=\"preserve\" style=\"font-family:'",
                                SvgText(s.family), "',sans-serif;font-size:", Number(s.fontSize), "px;",
                                s.bold ? "font-weight:bold;" : "", "fill:", SvgColour(s), ";fill-opacity:",
                                Number(s.alpha), ";\"", SvgTransform(s.transform), ">", SvgText(wide), "</text>\n"});
        return;
    }
    // GDI+ places text by the top of its line: the baseline is the
    // family's ascent below it.
    Gdiplus::GpFontFamily* family = nullptr;
    UINT16 ascent = 0, em = 1;
    INT style = 0;
    GdipGetFontStyle(s.font, &style);
    Check(canvas, GdipGetFamily(s.font, &family), "placing text");
    if (!family) return;
    GdipGetCellAscent(family, style, &ascent);
    GdipGetEmHeight(family, style, &em);
    GdipDeleteFontFamily(family);
    const double top = y - s.fontSize * ascent / std::max<UINT16>(em, 1);
    Gdiplus::RectF layout{static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(top), 0, 0};
    Gdiplus::GpSolidFill* brush = nullptr;
    Check(canvas, GdipCreateSolidFill(Argb(s), &brush), "making a brush");
    if (!brush) return;
    Check(canvas,
          GdipDrawString(canvas.graphics, wide.c_str(), static_cast<INT>(wide.size()), s.font, &layout, canvas.format,
                         brush),
          "drawing text");
    GdipDeleteBrush(brush);
}

void MoveTo(Canvas& canvas, double x, double y) {
    canvas.path.push_back({{static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y)}});
}

void LineTo(Canvas& canvas, double x, double y) {
    if (canvas.path.empty()) canvas.path.emplace_back();  // a line with no start begins where it ends
    canvas.path.back().push_back({static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y)});
}

void Stroke(Canvas& canvas, double lineWidth, bool bevelJoins) {
    DrawState& s = canvas.state;
    if (bevelJoins) s.bevelJoins = true;  // as a line join stays set until the state is put back
    std::vector<std::vector<Gdiplus::PointF>> path;
    path.swap(canvas.path);
    if (canvas.svg) {
        std::string d;
        for (const auto& line : path)
            for (size_t i = 0; i < line.size(); ++i)
                Append(d, {d.empty() ? "" : " ", i == 0 ? "M " : "L ", Number(line[i].X), " ", Number(line[i].Y)});
        if (d.empty()) return;
        Append(canvas.svgBody, {"<path style=\"fill:none;stroke-width:", Number(lineWidth),
                                ";stroke-linecap:butt;stroke-linejoin:", s.bevelJoins ? "bevel" : "miter", ";stroke:",
                                SvgColour(s), ";stroke-opacity:", Number(s.alpha), ";stroke-miterlimit:10;\" d=\"", d,
                                "\"", SvgTransform(s.transform), "/>\n"});
        return;
    }
    Gdiplus::GpPen* pen = nullptr;
    Check(canvas, GdipCreatePen1(Argb(s), static_cast<Gdiplus::REAL>(lineWidth), Gdiplus::UnitPixel, &pen),
          "making a pen");
    if (!pen) return;
    GdipSetPenLineJoin(pen, s.bevelJoins ? Gdiplus::LineJoinBevel : Gdiplus::LineJoinMiter);
    for (const auto& line : path)
        if (line.size() >= 2)
            Check(canvas, GdipDrawLines(canvas.graphics, pen, line.data(), static_cast<INT>(line.size())),
                  "drawing lines");
    GdipDeletePen(pen);
}

void FillRectangle(Canvas& canvas, double x, double y, double width, double height) {
    const DrawState& s = canvas.state;
    if (canvas.svg) {
        Append(canvas.svgBody, {"<rect x=\"", Number(x), "\" y=\"", Number(y), "\" width=\"", Number(width),
                                "\" height=\"", Number(height), "\" style=\"fill:", SvgColour(s), ";fill-opacity:",
                                Number(s.alpha), ";stroke:none;\"", SvgTransform(s.transform), "/>\n"});
        return;
    }
    Gdiplus::GpSolidFill* brush = nullptr;
    Check(canvas, GdipCreateSolidFill(Argb(s), &brush), "making a brush");
    if (!brush) return;
    Check(canvas,
          GdipFillRectangle(canvas.graphics, brush, static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                            static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)),
          "filling a rectangle");
    GdipDeleteBrush(brush);
}

void SaveState(Canvas& canvas) {
    DrawState saved = canvas.state;
    if (!canvas.svg) Check(canvas, GdipSaveGraphics(canvas.graphics, &saved.saved), "saving the state");
    canvas.savedStates.push_back(saved);
    canvas.state.openClips = 0;
}

void RestoreState(Canvas& canvas) {
    if (canvas.savedStates.empty()) return;
    for (; canvas.state.openClips > 0; --canvas.state.openClips) canvas.svgBody += "</g>\n";
    canvas.state = canvas.savedStates.back();
    canvas.savedStates.pop_back();
    if (!canvas.svg) Check(canvas, GdipRestoreGraphics(canvas.graphics, canvas.state.saved), "restoring the state");
}

void ClipRectangle(Canvas& canvas, double x, double y, double width, double height) {
    if (canvas.svg) {
        // The clip's rectangle lies where the transform puts it now.
        const std::string id = "clip" + std::to_string(++canvas.clipCount);
        Append(canvas.svgBody, {"<clipPath id=\"", id, "\"><rect x=\"", Number(x), "\" y=\"", Number(y), "\" width=\"",
                                Number(width), "\" height=\"", Number(height), "\"", SvgTransform(canvas.state.transform),
                                "/></clipPath>\n<g clip-path=\"url(#", id, ")\">\n"});
        ++canvas.state.openClips;
        return;
    }
    Check(canvas,
          GdipSetClipRect(canvas.graphics, static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                          static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height),
                          Gdiplus::CombineModeIntersect),
          "clipping");
}

void Translate(Canvas& canvas, double x, double y) {
    Multiply(canvas.state.transform, {1, 0, 0, 1, x, y});
    if (!canvas.svg)
        Check(canvas,
              GdipTranslateWorldTransform(canvas.graphics, static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                                          Gdiplus::MatrixOrderPrepend),
              "moving the drawing");
}

void Rotate(Canvas& canvas, double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    Multiply(canvas.state.transform, {c, s, -s, c, 0, 0});
    if (!canvas.svg)
        Check(canvas,
              GdipRotateWorldTransform(canvas.graphics, static_cast<Gdiplus::REAL>(radians * 180 / std::numbers::pi),
                                       Gdiplus::MatrixOrderPrepend),
              "turning the drawing");
}

}  // namespace platform
