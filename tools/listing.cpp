/*
 * Prints a collected list of occurrences to standard output, either as readable UTF-8 lines or as
 * the stored lines. PrintReadable first gets a display order from ListingOrder. That function
 * gathers a day and a time sort key for each occurrence and passes them to OccurrenceOrder, with a
 * callback that gives the shown time text. PrintReadable then formats each occurrence from its
 * view, converting cp1251 text to UTF-8. PrintLines keeps the list's own index order. Both build
 * one string that WriteOut flushes in batches, and once more at the end.
 */
#include "tools/listing.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/dates.h"
#include "engine/occurrence_order.h"
#include "engine/text.h"
#include "platform/encoding.h"

namespace krav {
namespace {

// Maps a stored kind code to its Russian name; any other code is printed as the code itself.
std::string_view KindName(std::string_view kind) {
  if (kind == "1") return "запись дневника";
  if (kind == "2") return "операция";
  if (kind == "3") return "напоминание";
  if (kind == "4") return "действие";
  if (kind == "5") return "дата из адресной книги";
  return kind;
}

// The time as shown: "hh:mm" of an interval's minute, or the stored text.
std::string_view TimeText(std::int32_t minute, std::string_view stored, std::array<char, 5>& clock) {
  // A negative minute means there is no interval minute, so the stored time text is shown
  // unchanged.
  if (minute < 0) return stored;
  PutClock(clock.data(), minute);
  // The returned view points into the caller's clock buffer, so it is valid only until the next
  // call with that buffer.
  return {clock.data(), clock.size()};
}

// The listing's order, the lists' own.
std::vector<std::uint32_t> ListingOrder(const Occurrences& list) {
  const std::size_t n = list.size();
  std::vector<DayNumber> days(n);
  std::vector<int> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Indices below entries.size() are read straight from the entry and its record; the rest are
    // built through view().
    if (i < list.entries.size()) {
      const Occurrences::Entry& e = list.entries[i];
      days[i] = e.day;
      // An entry with a minute sorts by that minute, otherwise by its record's stored time text.
      keys[i] = e.minute >= 0 ? MinuteSortKey(e.minute) : TimeSortKey(list.records[e.record].time);
      continue;
    }
    Occurrences::Digits digits;
    const OccurrenceView v = list.view(i, digits);
    days[i] = v.day;
    keys[i] = v.minute >= 0 ? MinuteSortKey(v.minute) : TimeSortKey(v.time);
  }
  // The callback gets only an index, so it rebuilds the view and returns an owned string, because
  // its clock buffer is local.
  return OccurrenceOrder(days, keys, [&](std::size_t i) {
    Occurrences::Digits digits;
    const OccurrenceView v = list.view(i, digits);
    std::array<char, 5> clock;
    return std::string(TimeText(v.minute, v.time, clock));
  });
}

// Writes out to stdout once it holds enough, or at the end.
void WriteOut(std::string& out, bool force = false) {
  // 1u << 16 is 65536 bytes; a smaller buffer is kept unless forced.
  if (!force && out.size() < (1u << 16)) return;
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

}  // namespace

void PrintReadable(const Occurrences& list) {
  // Converted once per process; it stands in for an empty time text.
  static const std::string kAtStart = Cp1251ToUtf8(Ru("При загрузке"));
  const std::vector<std::uint32_t> order = ListingOrder(list);
  std::string out;
  std::array<char, 5> clock;
  Occurrences::Digits digits;
  for (std::size_t k = 0; k < order.size(); ++k) {
    // The records are met in the listing's order, not their own: fetched ahead.
    if (k + 8 < order.size() && order[k + 8] < list.entries.size())
      __builtin_prefetch(&list.records[list.entries[order[k + 8]].record]);
    const OccurrenceView v = list.view(order[k], digits);
    // The description's own #1 parts: its text, then (for an operation) the amount.
    std::string_view text = v.description, amount = v.amount;
    // When the description holds kSep1, the text is cut at the first separator and the amount is
    // taken from FieldView's field 2, replacing the view's own amount.
    if (const std::size_t sep = text.find(kSep1); sep != std::string_view::npos) {
      amount = FieldView(text, kSep1, 2);
      text = text.substr(0, sep);
    }
    const std::string_view time = TimeText(v.minute, v.time, clock);
    AppendCp1251AsUtf8(out, v.date);
    out += "  ";
    if (time.empty()) out += kAtStart;
    else AppendCp1251AsUtf8(out, time);
    out += "  ";
    out += KindName(v.kind);
    out += ": ";
    AppendCp1251AsUtf8(out, text);
    if (!amount.empty()) {
      out += "  ";
      AppendCp1251AsUtf8(out, amount);
    }
    out += '\n';
    WriteOut(out);
  }
  // The forced write sends whatever is left, including an empty listing's nothing.
  WriteOut(out, true);
}

// Writes each occurrence's line as putLine builds it, in index order with no sorting; line is
// reused for every occurrence.
void PrintLines(const Occurrences& list) {
  std::string out, line;
  for (std::size_t i = 0; i < list.size(); ++i) {
    list.putLine(i, line);
    out += line;
    out += '\n';
    WriteOut(out);
  }
  WriteOut(out, true);
}

}  // namespace krav
