// Entry points that feed one fuzz input to a parser. The libFuzzer targets
// call them, and the regression test replays saved inputs through them in
// every build, so a finding stays fixed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace archive {
struct ZipArchive;
}

namespace fuzz {

// Registers the input as an archive, kept in an in-memory file; nullptr when
// it cannot be stored or opened. The caller unregisters it (CloseAllArchives).
archive::ZipArchive* RegisterInputArchive(const uint8_t* data, size_t size);

// The input is a whole archive: register it, then open and read every member
// found, whole and in pieces.
void FeedArchive(const uint8_t* data, size_t size);
// The input is a whole archive read by the asset loaders: every member found
// is loaded as a mesh, a scene file (with its textures) and a picture, and
// the landscape maps are loaded when a member's name ends in ".map". The
// counts come from the members, so the loaders meet sizes that headers claim.
void FeedArchiveAssets(const uint8_t* data, size_t size);

// The asset loaders read the input as a loose file in the current directory.
// A raw picture: the first byte picks the requested shape.
void FeedRawPicture(const uint8_t* data, size_t size);
// A "._3d" mesh, loaded whole and as geometry only.
void FeedMesh(const uint8_t* data, size_t size);
// A ".p3d" scene file, then the textures its table names.
void FeedSceneFile(const uint8_t* data, size_t size);
// The landscape maps: the first byte's low four bits choose which of the
// four maps are present, each holding the rest of the input.
void FeedCityMaps(const uint8_t* data, size_t size);

// A results file, as JSON, or as CSV with the table of frame times after
// the first NUL byte; what a reader accepts must read back from its writer.
void FeedResultsJson(const uint8_t* data, size_t size);
void FeedResultsCsv(const uint8_t* data, size_t size);
// The input as the text of --mouse-path.
void FeedMousePath(const uint8_t* data, size_t size);
// The input as a PNG picture: its size from the header, and a small one
// decoded whole.
void FeedPngHeader(const uint8_t* data, size_t size);

}  // namespace fuzz
