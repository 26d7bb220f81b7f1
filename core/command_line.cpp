#include "core/command_line.h"

#include <string_view>

namespace core {

std::string PosixShellQuoted(const std::string& word) {
    constexpr std::string_view kBare = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@%+=:,./_-";
    if (!word.empty() && word.find_first_not_of(kBare) == std::string::npos) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// As the C runtime splits a command line into argv: a backslash is
// literal except in a run that ends at a quote, where the run is doubled.
// The characters cmd.exe acts on are quoted too, where it leaves them be.
std::string WindowsCommandQuoted(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\n\v\"&|<>^()") == std::string::npos) return word;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted += std::string(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    return quoted + std::string(2 * backslashes, '\\') + "\"";
}

std::string QuotedCommandLine(const std::vector<std::string>& words) {
    std::string line;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) line += ' ';
#ifdef _WIN32
        line += WindowsCommandQuoted(words[i]);
#else
        line += PosixShellQuoted(words[i]);
#endif
    }
    return line;
}

bool SplitWords(const std::string& text, std::vector<std::string>& words, std::string& error) {
    constexpr std::string_view kBlanks = " \t\r\n";
    words.clear();
    std::string word;
    bool inWord = false;  // a word has begun ('' is a word too)
    char quote = 0;       // the quote a quoted part is open with
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : 0;
        if (quote == '\'') {
            if (c == '\'') quote = 0;
            else word += c;
        } else if (quote == '"') {
            if (c == '"') quote = 0;
            else if (c == '\\' && (next == '"' || next == '\\')) word += text[++i];
            else word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == '\\' && next != 0 && (kBlanks.find(next) != std::string_view::npos || next == '\'' ||
                                              next == '"' || next == '\\')) {
            word += text[++i];
            inWord = true;
        } else if (kBlanks.find(c) != std::string_view::npos) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != 0) {
        error = std::string("a ") + (quote == '\'' ? "single" : "double") + " quote is left open";
        return false;
    }
    if (inWord) words.push_back(word);
    return true;
}

}  // namespace core
