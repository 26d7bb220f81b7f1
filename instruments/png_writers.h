// PNG files of captures: one written at once, and the writer threads that
// encode and write captured frames while the render thread draws the next
// ones.
#pragma once

#include "instruments/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace instruments {

// An 8-bit RGB PNG of the image in memory. The same image always gives the
// same bytes.
std::vector<uint8_t> EncodePng(const RgbImage& image);

// Writes an 8-bit RGB PNG as one whole file (see output_file.h); a failure
// is reported in one line on standard error, naming the subsystem that
// wrote it.
bool WritePng(const std::string& path, const RgbImage& image, const char* subsystem);

// The writer threads. Frames are handed over in order; at most
// kPngFramesHeld of them wait or are being written at any time, so a slow
// disk holds up the render thread instead of filling the memory.
inline constexpr int kPngWriterThreads = 2;
inline constexpr int kPngFramesHeld = 6;  // writing and waiting, together

void StartPngWriters();
// Hands one frame over; waits while kPngFramesHeld are held. False once a
// write has failed: the frame is dropped and no more are taken.
bool QueuePng(std::string path, RgbImage image);
// Frames handed over and not yet written (waiting or being written).
int PngFramesHeld();
// Frames written whole since StartPngWriters (after FinishPngWriters
// reported a failure: those before the failed frame).
int64_t PngFramesWritten();
// Waits until every frame handed over is written and stops the threads.
// After a failure the frames still waiting are dropped (they come after the
// failed one), those being written are finished and then removed if they
// come after it (the frames on disk end before the failed one), and the
// failure of the earliest frame is reported in one line. False when a
// write failed.
bool FinishPngWriters();

}  // namespace instruments
