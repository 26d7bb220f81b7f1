// The reference pictures of --validate: where they lie (found as the pack
// is: installed with it, and beside the program in the build directory),
// their description "references.txt", and whether they were made from the
// pack the run reads.
#pragma once

#include "instruments/image.h"
#include "instruments/results.h"

#include <string>

namespace instruments {

// The directory the references are read from, absolute.
std::string ReferenceDirectory();
// A file of a references (or differences) directory.
std::string ReferencePath(const std::string& directory, const std::string& name);

// Reads the reference picture at path, a PNG of width x height. False with
// the reason when there is none ("no reference picture PATH"), when the
// name is no regular file or the file no PNG, when its header gives
// another size (then the picture is not decoded: "the reference is WxH"),
// or when it is damaged.
bool ReadReferencePicture(const std::string& path, int width, int height, RgbImage& picture, std::string& problem);

// Writes the description of references the run drew into directory: the
// pack's and the music's digests, the renderer, the mode and the step.
// False after one line on standard error.
bool WriteReferenceDescription(const std::string& directory, const RunDescription& run);

// Before drawing: the pack must be intact and the references must have
// been made from it. False after one line: what is damaged, or how to make
// the references again.
bool ReferencesFitPack();

}  // namespace instruments
