// Command lines as the program writes them (the one a results file records,
// the one a child run is started with on Windows) and reads them (a
// configuration of --ab, written as one word on the command line).
#pragma once

#include <string>
#include <vector>

namespace core {

// One word as a POSIX shell reads it back: bare when it holds only
// characters the shell takes literally, otherwise in single quotes.
std::string PosixShellQuoted(const std::string& word);
// One word as a Windows program's C runtime splits it back out of its
// command line.
std::string WindowsCommandQuoted(const std::string& word);
// The words joined as this system's shell would take them again.
std::string QuotedCommandLine(const std::vector<std::string>& words);

// Words out of one line of text as a shell user writes them: blanks
// between words; '...' keeps everything inside as it is; "..." too, but
// for \" and \\; outside quotes a backslash keeps a blank, a quote or a
// backslash after it as part of the word and is itself kept before any
// other character (so C:\frames stays whole). False with the reason when a
// quote is left open.
bool SplitWords(const std::string& text, std::vector<std::string>& words, std::string& error);

}  // namespace core
