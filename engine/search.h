// The search of a user's records by their text: the store's reminders and
// actions and every journal month's notes and operations, letter case
// ignored and ё as е. Texts are cp1251.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dates.h"

namespace krav {

struct FoundEntry {
  std::string line;        // as stored
  std::string path;        // its file
  std::int64_t index = 0;  // its line there
  // A journal line's date and time, a record's next occurrence from the
  // moment of the search (both as an occurrence's when text: "dd.mm.yyyy
  // hh:mm", or the date and a blank); empty for a record with none ahead.
  std::string when;
};

struct SearchResult {
  // The records first, by their next occurrence (those with none last),
  // then the journal lines, newest first; at most `most` of them.
  std::vector<FoundEntry> entries;
  std::size_t found = 0;   // all that match, those beyond `most` too
  std::string unreadable;  // the first file that could not be read: the search is incomplete
};

// The most characters of a searched text.
constexpr std::size_t kLongestSearch = 200;

// Every entry whose text (a record's, a note's, an operation's description)
// holds `text`. An empty text, or one longer than kLongestSearch, finds nothing.
SearchResult SearchEntries(const std::string& root, const std::string& user, std::string_view text, DateTime now,
                           std::size_t most = 500);

// The journal month files of a data directory ("Plan/nbYYYYMM.dat"), newest first.
std::vector<std::string> JournalMonthFiles(const std::string& dataDir);

}  // namespace krav
