/*
 * Judges a capture by its pictures: each one is scored against a stored reference, or the pictures
 * become the new references. File names are derived from the times, so the list made by
 * ValidationTimes settles both the names and the number of moments expected. FinishValidation
 * gathers the loading picture and the captured moments into one list of labels, file names and
 * image pointers and checks that the run was complete. It then hands the list either to
 * WriteReferences or to CompareWithReferences, and both give an exit status of 0 or 1.
 */
#include "instruments/validate.h"

#include "core/path_text.h"
#include "display/loading_screen.h"
#include "instruments/back_buffer.h"
#include "instruments/contact_sheet.h"
#include "instruments/references.h"
#include "platform/png_codec.h"
#include "shell/console.h"
#include "shell/timeline.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace instruments {

using shell::TimelineAt;
using shell::TimelineCallName;
using shell::TimelineFrame;

namespace {

// A byte that differs by 1 shows as 8; from a difference of 32 on (32 * 8 = 256) the result is
// held at 255.
constexpr int kDifferenceGain = 8;  // differences are faint: scaled up to be seen

// Padded with zeros to eight characters, so that names sort by time up to 9999.999: T = 436 gives
// at-0436.000.png. Times that agree to three decimals would share one file.
std::string MomentFile(float t) {
    char name[32];
    std::snprintf(name, sizeof name, "at-%08.3f.png", static_cast<double>(t));
    return name;
}

std::string LoadingFile() { return "loading-" + std::to_string(kValidationLoadStep) + ".png"; }

// What the timeline draws at t, e.g. "lens + fade + rotatingText".
std::string Describe(float t) {
    std::string what;
    const TimelineFrame frame = TimelineAt(t);
    for (int i = 0; i < frame.count; ++i) {
        if (!what.empty()) what += " + ";
        what += std::string(TimelineCallName(frame.steps[static_cast<size_t>(i)].call));
    }
    return what.empty() ? "overlay only" : what;
}

// The reference, the picture drawn and their difference, side by side.
RgbImage DifferencePicture(const RgbImage& reference, const RgbImage& drawn) {
    RgbImage out;
    out.width = drawn.width * 3;
    out.height = drawn.height;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
    // The bytes in one picture's line; a line of the output is three of them, hence row * 3 below.
    // At 640 pixels wide that is 1920 and 5760 bytes. The reference is read by the drawn picture's
    // dimensions, so both must have the same size.
    const size_t row = static_cast<size_t>(drawn.width) * 3;
    for (int y = 0; y < drawn.height; ++y) {
        uint8_t* line = &out.pixels[static_cast<size_t>(y) * row * 3];
        const uint8_t* a = &reference.pixels[static_cast<size_t>(y) * row];
        const uint8_t* b = &drawn.pixels[static_cast<size_t>(y) * row];
        std::copy_n(a, row, line);
        std::copy_n(b, row, line + row);
        for (size_t i = 0; i < row; ++i)
            line[2 * row + i] = static_cast<uint8_t>(std::min(255, kDifferenceGain * std::abs(int(a[i]) - int(b[i]))));
    }
    return out;
}

// `image` points at a picture the Moment does not own: the loading picture and the captured
// moments must outlive the list, as they do in FinishValidation, whose caller holds them.
struct Moment {
    std::string label;
    std::string file;
    const RgbImage* image;
};

// The loading screen comes first, as in ValidationPictureNames.
std::vector<Moment> AllMoments(const RgbImage& loading, const std::vector<CapturedMoment>& moments) {
    std::vector<Moment> all{{"loading screen, step " + std::to_string(kValidationLoadStep), LoadingFile(), &loading}};
    for (const CapturedMoment& m : moments) {
        char label[96];
        // A long description is cut at 95 characters. That harms nothing but the printed line,
        // since files are found by MomentFile's name and not by the label.
        std::snprintf(label, sizeof label, "T %7.1f  %s", static_cast<double>(m.t), Describe(m.t).c_str());
        all.push_back({label, MomentFile(m.t), &m.image});
    }
    return all;
}

// The loose files a run read, as one line's list.
std::string LooseFilesText(const RunDescription& run) {
    std::string files;
    for (const LooseFile& f : run.looseFiles) files += (files.empty() ? "" : ", ") + LooseFileText(f);
    return files;
}

int WriteReferences(const std::string& directory, const RunDescription& run, const std::vector<Moment>& moments) {
    // References drawn from loose files would fail every later validation of
    // the pack they are filed under.
    if (!run.looseFiles.empty()) {
        std::fprintf(stderr, "quorvel: validate: %s: references not written: loose files in the current directory were "
                             "read in place of the pack's members: %s\n",
                     directory.c_str(), LooseFilesText(run).c_str());
        return 1;
    }
    std::error_code ec;
    // The error code is not looked at: where the directory could not be made, the first WritePng
    // into it fails and the status is 1.
    std::filesystem::create_directories(core::PathOf(directory), ec);
    for (const Moment& m : moments)
        if (!WritePng(ReferencePath(directory, m.file), *m.image, "validate")) return 1;
    // The description comes last, so it is written only after every picture was. A failure midway
    // leaves the pictures already written in place.
    if (!WriteReferenceDescription(directory, run)) return 1;
    if (!shell::Quiet())
        std::printf("quorvel: validate: %zu reference pictures written to %s\n", moments.size(), directory.c_str());
    return 0;
}

// A moment fails when its reference cannot be read or scores below the threshold. The loop goes on
// after a failure, so one run shows every moment that fails, and a single one makes the status 1.
int CompareWithReferences(const std::string& diffDir, const std::vector<Moment>& moments, const RunDescription& run) {
    const std::string references = ReferenceDirectory();
    // With --quiet the moments that fail are errors, on standard error, and nothing else is told.
    std::FILE* const told = shell::Quiet() ? stderr : stdout;
    if (!shell::Quiet())
        std::printf("quorvel: validate: %zu moments against %s, threshold %.0f dB\n", moments.size(), references.c_str(),
                    kValidationThresholdDb);
    int failed = 0;
    double lowest = std::numeric_limits<double>::infinity();
    for (const Moment& m : moments) {
        RgbImage reference;
        const std::string path = ReferencePath(references, m.file);
        std::string verdict, problem;
        // -1 marks a reference that could not be read. A real ratio is not negative: the mean
        // squared error is at most 255 * 255, which gives 0 dB.
        double psnr = -1;
        if (!ReadReferencePicture(path, m.image->width, m.image->height, reference, problem)) verdict = "FAIL: " + problem;
        else psnr = PicturePsnrDb(reference, *m.image);
        // Identical pictures score infinity and pass here too. An unread reference takes neither
        // branch and keeps the problem as its verdict.
        if (psnr >= kValidationThresholdDb) verdict = "ok";
        else if (psnr >= 0) verdict = "FAIL";
        if (psnr >= 0 && psnr < kValidationThresholdDb && !diffDir.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(core::PathOf(diffDir), ec);
            const std::string out = ReferencePath(diffDir, kDifferencePrefix + m.file);
            // The path is told only when the picture was written; the moment counts as failed
            // either way.
            if (WritePng(out, DifferencePicture(reference, *m.image), "validate")) verdict += ", difference in " + out;
        }
        if (verdict != "ok") ++failed;
        // Unread references are left out, or their -1 would be told as the lowest ratio.
        if (psnr >= 0) lowest = std::min(lowest, psnr);
        // Each form is six characters wide, which keeps the dB column straight.
        const std::string figure = psnr < 0 ? "     -" : std::isinf(psnr) ? "   inf" : [&] {
            char text[16];
            std::snprintf(text, sizeof text, "%6.1f", psnr);
            return std::string(text);
        }();
        if (verdict != "ok" || !shell::Quiet())
            std::fprintf(told, "  %-44s %s dB  %s\n", m.label.c_str(), figure.c_str(), verdict.c_str());
    }
    // The lowest ratio is rounded down, so that 29.7 shows as 29 and not as 30, which would look
    // like a pass.
    if (failed > 0 || !shell::Quiet())
        std::fprintf(told, "quorvel: validate: %zu of %zu moments pass (lowest %s dB)\n",
                     moments.size() - static_cast<size_t>(failed), moments.size(),
                     std::isinf(lowest) ? "inf" : std::to_string(static_cast<int>(std::floor(lowest))).c_str());
    std::fflush(told);
    if (failed > 0 && !run.looseFiles.empty()) {
        // The pictures were drawn from these files, not from the pack's members.
        std::fprintf(stderr, "quorvel: validate: loose files in the current directory were read in place of the "
                             "pack's members: %s\n", LooseFilesText(run).c_str());
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

std::vector<float> ValidationTimes() {
    std::vector<float> times = DefaultContactSheetTimes(false);
    // The lens's own bound shows only the overlay (T = 436); 8 units before
    // it ends, the lens fading out under the rotating text; 7 units into
    // the fades in from black (tunnel, android); 10 before the city fades
    // out; and the closing picture fading in and out.
    using namespace core;
    for (float t : {kLensFrom, kLensTo - 8, kTunnelFrom + 7, kAndroidFrom + 7, kClosingFrom - 10, kClosingFrom + 50,
                    kTimelineEnd - 30})
        times.push_back(t);
    // Puts the added times among the contact sheet's. Equal times are not merged, so each counts
    // towards the number FinishValidation expects.
    std::sort(times.begin(), times.end());
    return times;
}

std::vector<std::string> ValidationPictureNames() {
    std::vector<std::string> names{LoadingFile()};
    for (float t : ValidationTimes()) names.push_back(MomentFile(t));
    return names;
}

// Averages the squared byte differences over a's length, so b must hold at least as many bytes.
// With every byte off by 8 the mean is 64 and the ratio about 30.1 dB, just above the threshold;
// off by 9 it is 81 and about 29.0 dB, just below.
double PicturePsnrDb(const RgbImage& a, const RgbImage& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const double d = static_cast<double>(a.pixels[i]) - b.pixels[i];
        sum += d * d;
    }
    // Equal pictures would divide by a mean of zero and empty ones by a count of zero; both leave
    // here.
    if (sum == 0) return std::numeric_limits<double>::infinity();
    const double mse = sum / static_cast<double>(a.pixels.size());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

// Needs a current OpenGL context. The picture is read before the clear, which keeps the loading
// screen's colour, depth and stencil out of what is drawn next.
RgbImage DrawValidationLoadingStep() {
    display::DrawLoadingScreen(display::LoadPercent(kValidationLoadStep));
    RgbImage picture = ReadPictureArea();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return picture;
}

int FinishValidation(const std::string& referencesDir, const std::string& differencesDir, const RunDescription& run,
                     const RgbImage& loading, const std::vector<CapturedMoment>& moments) {
    const std::vector<Moment> all = AllMoments(loading, moments);
    // A run cut short is turned away before either path, so it neither replaces some of the
    // references nor passes on the moments it reached.
    if (moments.size() != ValidationTimes().size()) {
        std::fprintf(stderr, "quorvel: validate: the run ended after %zu of %zu moments\n", moments.size(),
                     ValidationTimes().size());
        return 1;
    }
    if (!referencesDir.empty()) return WriteReferences(referencesDir, run, all);
    return CompareWithReferences(differencesDir, all, run);
}

}  // namespace instruments
