// Finding the demo's data files ("Quorvel.yip", "Quorvel.mp3", the reference
// pictures of validation) by name: in the current directory first, then
// beside the program, then in the installed data directory found from the
// program's own location ("../share/quorvel" from "bin/"), so an unpacked or
// installed copy works wherever it lies.
#pragma once

#include <string>
#include <vector>

namespace core {

// The asset pack's two files, as the program looks for them and as reports
// and results files name them.
inline constexpr const char* kPackFileName = "Quorvel.yip";
inline constexpr const char* kMusicFileName = "Quorvel.mp3";

struct DataFileLookup {
    std::string path;                 // the first place holding the name, as it is opened; empty when none
    std::vector<std::string> looked;  // every directory looked in, in order, absolute
};

// The directories searched, in order, for a program in programDirectory
// (empty: only the current directory).
std::vector<std::string> DataDirectories(const std::string& programDirectory);

// The first of DataDirectories(programDirectory) holding an entry called
// name, of any type (a directory or pipe of that name is found, and its
// opener says what is wrong with it). In the current directory the path is
// name itself, as a bare name has always been opened.
DataFileLookup FindDataFile(const std::string& name, const std::string& programDirectory);

// FindDataFile for the running program.
DataFileLookup FindDataFile(const std::string& name);

// Where the running program reads name from: the found path, or name itself
// when it is found nowhere (its opener then reports it missing as before).
std::string DataFilePath(const std::string& name);

// The absolute form of a found path, for reports and results files.
std::string AbsolutePath(const std::string& path);

// "not found; looked in A, B, C", the one line's problem for a file found nowhere.
std::string NotFoundText(const DataFileLookup& lookup);

}  // namespace core
