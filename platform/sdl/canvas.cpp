// Vector drawing with cairo: an image surface written as PNG, or an SVG
// surface, both gathered in memory.
#include "platform/canvas.h"

#include <cairo-svg.h>
#include <cairo.h>

namespace platform {

// What the draw callback gets to draw with. The context is destroyed before DrawPicture returns,
// so the callback must not keep the canvas.
struct Canvas {
    cairo_t* cr;
};

namespace {

// cairo's output stream: the file's bytes, gathered in memory.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool CanvasAvailable() { return true; }

bool DrawPicture(int width, int height, bool svg, const std::function<void(Canvas&)>& draw, std::string& bytes,
                 std::string& error) {
    bytes.clear();
    // The SVG surface writes to `bytes` while it is drawn and finished; the image surface holds
    // pixels that are encoded further down.
    cairo_surface_t* surface = svg ? cairo_svg_surface_create_for_stream(AppendBytes, &bytes, width, height)
                                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // No check is needed here: cairo hands back a context in an error state rather than null, and
    // drawing on it does nothing.
    Canvas canvas{cairo_create(surface)};
    cairo_set_source_rgb(canvas.cr, 1, 1, 1);
    cairo_paint(canvas.cr);
    draw(canvas);
    // cairo keeps the first error of a context, so this one look covers every call the callback
    // made. It must come before the context is destroyed.
    cairo_status_t status = cairo_status(canvas.cr);
    cairo_destroy(canvas.cr);
    if (status == CAIRO_STATUS_SUCCESS && !svg) status = cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
    // Finishing writes out the rest of the SVG, so the surface's status is asked for only
    // afterwards.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        // A failure may come after part of the file was gathered.
        bytes.clear();
        return false;
    }
    return true;
}

void SetColour(Canvas& canvas, double r, double g, double b, double alpha) {
    cairo_set_source_rgba(canvas.cr, r, g, b, alpha);
}

void SetFont(Canvas& canvas, const char* family, double size, bool bold) {
    cairo_select_font_face(canvas.cr, family, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(canvas.cr, size);
}

double TextAdvance(Canvas& canvas, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(canvas.cr, text.c_str(), &extents);
    // The advance, unlike the inked width, counts spaces at the ends.
    return extents.x_advance;
}

void ShowText(Canvas& canvas, double x, double y, const std::string& text) {
    cairo_move_to(canvas.cr, x, y);
    cairo_show_text(canvas.cr, text.c_str());
}

void MoveTo(Canvas& canvas, double x, double y) { cairo_move_to(canvas.cr, x, y); }

void LineTo(Canvas& canvas, double x, double y) { cairo_line_to(canvas.cr, x, y); }

void Stroke(Canvas& canvas, double lineWidth, bool bevelJoins) {
    cairo_set_line_width(canvas.cr, lineWidth);
    if (bevelJoins) cairo_set_line_join(canvas.cr, CAIRO_LINE_JOIN_BEVEL);
    // Stroking also clears the path, so the next line begins with its own MoveTo.
    cairo_stroke(canvas.cr);
}

void FillRectangle(Canvas& canvas, double x, double y, double width, double height) {
    cairo_rectangle(canvas.cr, x, y, width, height);
    cairo_fill(canvas.cr);
}

// The path is not part of what cairo saves.
void SaveState(Canvas& canvas) { cairo_save(canvas.cr); }

void RestoreState(Canvas& canvas) { cairo_restore(canvas.cr); }

void ClipRectangle(Canvas& canvas, double x, double y, double width, double height) {
    cairo_rectangle(canvas.cr, x, y, width, height);
    // Cuts the present clip down further and cannot widen it; only RestoreState brings the larger
    // area back.
    cairo_clip(canvas.cr);
}

void Translate(Canvas& canvas, double x, double y) { cairo_translate(canvas.cr, x, y); }

// Turns about the present origin, so a Translate to the pivot comes first.
void Rotate(Canvas& canvas, double radians) { cairo_rotate(canvas.cr, radians); }

}  // namespace platform
