// The history's page (--history-report --html): one self-contained HTML
// file, its charts drawn as inline SVG, with no script and nothing fetched.
#pragma once

#include "instruments/history_report.h"

#include <string>
#include <vector>

namespace instruments {

// The page as text.
std::string FormatHistoryPage(const std::string& shown, const std::vector<HistoryEntry>& entries,
                              const std::vector<Series>& series, const ChangeSettings& settings);
// Writes it whole; false after a line.
bool WriteHistoryPage(const std::string& path, const std::string& shown, const std::vector<HistoryEntry>& entries,
                      const std::vector<Series>& series, const ChangeSettings& settings);

}  // namespace instruments
