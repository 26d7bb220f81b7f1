// The files the instruments write in one piece (results, charts, the
// contact sheet, reference and difference pictures): each is written to a
// temporary file beside it and renamed into place once complete, so a
// failed or stopped write leaves an earlier file of that name as it was and
// no partial file behind. And the check, before a run, that an output can
// be made at all.
#pragma once

#include "core/regular_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace instruments {

// Writes the bytes as the file at path. A failure is reported in one line,
// "quorvel: SUBSYSTEM: PATH: reason" (the system's words: "No space left on
// device", "Read-only file system", ...), and returns false. A path that
// names a device or a pipe (/dev/null, /dev/stdout) is written directly;
// a symbolic link is followed and its target replaced. Missing directories
// on the way are made.
bool WriteWholeFile(const std::string& path, std::string_view bytes, const char* subsystem);
// Several files that belong together (a table and the one beside it),
// each written as above: every one is written beside its name first and
// only then are all renamed into place, so a failed write leaves the
// earlier files as they were, together.
struct WholeFile {
    std::string path;
    std::string_view bytes;
};
bool WriteWholeFiles(const std::vector<WholeFile>& files, const char* subsystem);

// A file that another writer fills piece by piece (a video's encoder),
// made whole the same way: written as `temporary` beside the destination
// and renamed into place once complete. A device or a pipe is written
// directly (temporary is the path itself, destination empty). The
// temporary file is held while it is written: a run that finds one of its
// name unheld knows its writer is gone, removes it and says so.
struct PartFile {
    std::string shown;        // the path as given
    std::string temporary;    // where the bytes are written
    std::string destination;  // what the finished file replaces
    core::WriterHold hold;    // on the temporary file, while it is written
};
// Makes the folders missing on the way and picks the temporary name; false
// after the line (a directory at path, a folder that cannot be made).
bool BeginPartFile(const std::string& path, const char* subsystem, PartFile& file);
// Renames the finished file into place, with the permissions an earlier
// file of that name had; false after the line, the temporary file removed.
bool CommitPartFile(PartFile& file, const char* subsystem);
// Removes what was written, leaving an earlier file as it was.
void DiscardPartFile(PartFile& file);

// True when a file can be made at path now: nothing is there but a regular
// file (a directory, a device or a named pipe is refused, as a results
// file to read is), and its directory takes a new file (tried with a
// temporary one), or, when it is missing, the nearest directory that
// exists does, so that the missing ones can be made as the file is
// written. Otherwise one line as above. Temporary files of the path's name
// that an earlier run's writer left when it was killed are removed first,
// in one line.
bool CanMakeFile(const std::string& path, const char* subsystem);

// True when path is a directory that takes new files, or one that can be
// made there (the nearest directory that exists takes new ones); nothing is
// made. Otherwise one line as above.
bool CanMakeDirectory(const std::string& path, const char* subsystem);

// A file or directory a run writes, with the option that names it.
struct Output {
    const char* option;     // "--results"
    const char* subsystem;  // "results", for the line
    std::string path;
    // For a directory: whether a name is one of the files written in it.
    bool (*writes)(const std::string& name) = nullptr;
};

// A file the program reads while it writes its outputs.
struct Input {
    std::string path;
    std::string what;  // "the pack the run reads", for the line
};

// Before the run: no two outputs name one file, no file output is one that
// a directory output writes, and no output is, or leads to (symbolic
// links, "..", hard links), one of the inputs. Files are compared as the
// system identifies them where they exist, by where they would be made
// otherwise. False after one line naming the output and the file.
bool OutputsKeepApart(const std::vector<Output>& outputs, const std::vector<Input>& inputs);

}  // namespace instruments
