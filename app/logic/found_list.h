// The search results of the planner page as plain values: what each found
// entry shows, the line that says how many were found, and the stored line
// an entry is opened from. Texts are cp1251.
#pragma once

#include <string>
#include <vector>

#include "engine/search.h"
#include "platform/file_stamp.h"

namespace krav::app {

struct FoundRow {
  int kind = 0;        // 1-4
  std::string when;    // "пт 18.12.2026 19:00", "пт 18.12.2026", or "прошло"
  std::string text;    // the entry's text
  std::string amount;  // an operation's amount, grouped
};
FoundRow ShowFound(const FoundEntry& entry);

// "Найдено: 7", "Найдено: 612, показаны 500", "Ничего не найдено", and the
// file that could not be read.
std::string FoundStatus(const SearchResult& result);

// The stamps of the files a search reads: the store and every journal
// month. Another stamp means the results may have changed.
std::vector<FileStamp> SearchedFilesStamp(const std::string& root, const std::string& user);

// The stored line of a found entry: the one at its index when it is still
// that line, else the first line of its file that is; empty when gone or
// when the file cannot be read.
std::string FindFoundLine(const FoundEntry& entry);

}  // namespace krav::app
