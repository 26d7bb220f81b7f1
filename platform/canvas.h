// Vector drawing into the bytes of a PNG or SVG file, for the benchmark's
// charts: cairo on Linux, GDI+ on Windows (with SVG written by the canvas
// itself). A build without such a library says so (CanvasAvailable).
#pragma once

#include <functional>
#include <string>

namespace platform {

struct Canvas;

// False where the build draws no pictures of its own.
bool CanvasAvailable();

// Draws a width x height picture, white to begin with, and gives the file's
// bytes: SVG when `svg`, PNG otherwise. False with the library's reason in
// `error` (and no bytes) when the drawing or the encoding failed.
bool DrawPicture(int width, int height, bool svg, const std::function<void(Canvas&)>& draw, std::string& bytes,
                 std::string& error);

// The colour of what is drawn next.
void SetColour(Canvas& canvas, double r, double g, double b, double alpha = 1);
// The font text is measured and shown in; sizes in picture units.
void SetFont(Canvas& canvas, const char* family, double size, bool bold);
// How far the text moves the pen in the present font.
double TextAdvance(Canvas& canvas, const std::string& text);
// Text with its baseline's left end at (x, y).
void ShowText(Canvas& canvas, double x, double y, const std::string& text);

// A path of straight lines, drawn by Stroke (with bevelled joins where its
// lines meet, or mitred ones).
void MoveTo(Canvas& canvas, double x, double y);
void LineTo(Canvas& canvas, double x, double y);
void Stroke(Canvas& canvas, double lineWidth, bool bevelJoins = false);
void FillRectangle(Canvas& canvas, double x, double y, double width, double height);

// The colour, font, clip and placement saved and put back, in nested pairs.
void SaveState(Canvas& canvas);
void RestoreState(Canvas& canvas);
// Drawing is kept inside the rectangle until the state is put back.
void ClipRectangle(Canvas& canvas, double x, double y, double width, double height);
// Moves and turns what is drawn after (radians, clockwise on the picture).
void Translate(Canvas& canvas, double x, double y);
void Rotate(Canvas& canvas, double radians);

}  // namespace platform
