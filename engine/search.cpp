#include "engine/search.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "engine/collect.h"
#include "engine/line_views.h"
#include "engine/text.h"
#include "platform/files.h"
#include "shell/paths.h"

namespace krav {
namespace {

// Each byte's folded form, as FoldedText gives it.
const std::array<char, 256>& FoldTable() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[static_cast<std::size_t>(b)] = FoldedText(std::string(1, static_cast<char>(b)))[0];
    return t;
  }();
  return table;
}

// Whether `text`, folded, holds `folded` (which is folded already).
bool FoldedContains(std::string_view text, std::string_view folded) {
  const auto& fold = FoldTable();
  if (folded.size() > text.size()) return false;
  const auto f = [&fold](char c) { return fold[static_cast<unsigned char>(c)]; };
  for (std::size_t i = 0; i + folded.size() <= text.size(); ++i) {
    if (f(text[i]) != folded[0]) continue;
    std::size_t k = 1;
    while (k < folded.size() && f(text[i + k]) == folded[k]) ++k;
    if (k == folded.size()) return true;
  }
  return false;
}

// The most bytes of one record file read: far above any real store or month.
constexpr std::size_t kLargestFile = 256u << 20;

// A when text sorts by its day read, then its time.
std::pair<DayNumber, std::string_view> WhenKey(const FoundEntry& e) {
  const Reading<DayNumber> d = ReadDay(WhenDate(e.when));
  return {d ? *d : 0, WhenTime(e.when)};
}

// A journal month's found lines with their date and time, newest first.
void NewestFirst(std::vector<FoundEntry>& found) {
  std::vector<std::pair<std::pair<DayNumber, std::string_view>, std::size_t>> keys;
  keys.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const JournalFields f = ViewJournalLine(found[i].line);
    found[i].when = std::string(f.date) + " " + std::string(f.time);
    keys.push_back({WhenKey(found[i]), i});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
  std::vector<FoundEntry> ordered;
  ordered.reserve(found.size());
  for (const auto& k : keys) ordered.push_back(std::move(found[k.second]));
  found = std::move(ordered);
}

// The matching lines of one file, counted, and kept while there is room (a
// journal month's newest first); false when the file is there and cannot be
// read (a folder or a special file included).
bool SearchFile(const std::string& path, bool journal, std::string_view folded, std::size_t most,
                SearchResult& r) {
  if (!FileExists(path) && !DirExists(path)) return true;
  std::string bytes;
  if (LoadBytesAtMost(path, kLargestFile, bytes) != 0) return false;
  // Once the list is full, the rest is only counted.
  const bool room = r.entries.size() < most;
  std::vector<FoundEntry> found;
  std::int64_t index = 0;
  ForEachLine(bytes, [&](std::string_view line) {
    if (FoldedContains(LineText(line), folded)) {
      ++r.found;
      if (room) found.push_back({std::string(line), path, index, {}});
    }
    ++index;
  });
  if (journal) NewestFirst(found);
  for (FoundEntry& e : found)
    if (r.entries.size() < most) r.entries.push_back(std::move(e));
  return true;
}

// The records' next occurrences, and their order; the journal's lines,
// newest month first, are in order already.
void OrderRecords(std::vector<FoundEntry>& entries, std::size_t records, DateTime now) {
  for (std::size_t i = 0; i < records; ++i) {
    const std::vector<std::string> next = NextOccurrences(entries[i].line, now, 1);
    entries[i].when = next.empty() ? std::string() : next[0];
  }
  std::stable_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(records),
                   [](const FoundEntry& a, const FoundEntry& b) {
                     if (a.when.empty() != b.when.empty()) return b.when.empty();
                     return WhenKey(a) < WhenKey(b);
                   });
}

}  // namespace

std::vector<std::string> JournalMonthFiles(const std::string& dataDir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(FsPath(shell::JournalDir(dataDir)), ec)) {
    const std::string name = e.path().filename().string();
    // nbYYYYMM.dat of a real month
    if (name.size() != 12 || name.compare(0, 2, "nb") != 0 || name.compare(8, 4, ".dat") != 0 ||
        !IsDigitText(name.substr(2, 6)))
      continue;
    const int month = TextToInt(name.substr(6, 2));
    if (month >= 1 && month <= 12) names.push_back(name);
  }
  std::sort(names.rbegin(), names.rend());
  for (std::string& n : names) n = shell::JournalDir(dataDir) + n;
  return names;
}

SearchResult SearchEntries(const std::string& root, const std::string& user, std::string_view text, DateTime now,
                           std::size_t most) {
  SearchResult r;
  if (text.empty() || text.size() > kLongestSearch) return r;
  const std::string folded = FoldedText(text);
  const std::string dir = shell::DataDir(root, user);
  std::vector<std::string> files{shell::StoreFile(dir)};
  for (std::string& f : JournalMonthFiles(dir)) files.push_back(std::move(f));
  std::size_t records = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!SearchFile(files[i], i > 0, folded, most, r) && r.unreadable.empty()) r.unreadable = files[i];
    if (i == 0) records = r.entries.size();
  }
  OrderRecords(r.entries, records, now);
  return r;
}

}  // namespace krav
