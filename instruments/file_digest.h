// The SHA-256 of a file, in hex (the hashing is the platform's).
#pragma once

#include <cstdint>
#include <string>

namespace instruments {

// The largest file whose digest is taken: far above any file the program
// reads (the pack, the soundtrack, a member's stand-in, a results file),
// and a second or so of hashing. A sparse file of a terabyte takes little
// room on disk but would hold a run up for twenty minutes.
inline constexpr uint64_t kMostDigestedBytes = uint64_t{1} << 30;

// SHA-256 of a regular file in lower-case hex; empty when it cannot be read
// (or is not a regular file: a pipe of that name must not hold the run up),
// or is larger than kMostDigestedBytes.
std::string FileSha256(const std::string& path);
// What a listing shows for a file of `bytes` whose digest is `sha256`
// (cut to `digits`): the digest, or why there is none.
std::string DigestText(const std::string& sha256, int64_t bytes, size_t digits = 64);

}  // namespace instruments
