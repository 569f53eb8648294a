/*
 * Turns search results into what the planner page shows. ShowFound formats one found entry's kind,
 * text, amount and day. FoundStatus builds the count line, and SearchedFilesStamp gives the stamps
 * that tell whether the search must be run again. FindFoundLine reads the entry's file again to
 * get its stored line back before it is opened.
 */
#include "app/logic/found_list.h"

#include "engine/collect.h"
#include "engine/line_views.h"
#include "engine/money.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "shell/paths.h"

namespace krav::app {

FoundRow ShowFound(const FoundEntry& e) {
  FoundRow row;
  row.kind = TextToInt(LineKind(e.line));
  row.text = std::string(LineText(e.line));
  // Only kind 2 lines are read as journal lines for an amount; for any other kind the amount stays
  // empty.
  if (row.kind == 2) row.amount = StoredAmount(ViewJournalLine(e.line).amount);
  const Reading<DayNumber> day = ReadDay(WhenDate(e.when));
  // A when whose date part cannot be read shows as "прошло", with no weekday and no time.
  if (!day) {
    row.when = Ru("прошло");
    return row;
  }
  row.when = WeekdayName(IsoWeekday(static_cast<double>(*day)), WeekdayForm::Short) + " " +
             DateToText(static_cast<double>(*day));
  if (!WhenTime(e.when).empty()) row.when += " " + std::string(WhenTime(e.when));
  return row;
}

std::string FoundStatus(const SearchResult& r) {
  std::string status = r.found == 0 ? Ru("Ничего не найдено") : Ru("Найдено: ") + std::to_string(r.found);
  // found counts every match, while entries holds only those kept, so 612 found with 500 kept adds
  // ", показаны 500".
  if (r.found > r.entries.size()) status += Ru(", показаны ") + std::to_string(r.entries.size());
  if (!r.unreadable.empty()) status += Ru(" — файл ") + r.unreadable + Ru(" не прочитан");
  return status;
}

std::vector<FileStamp> SearchedFilesStamp(const std::string& root, const std::string& user) {
  const std::string dir = shell::DataDir(root, user);
  std::vector<FileStamp> stamps{StampOf(shell::StoreFile(dir)), StampOf(shell::JournalDir(dir))};
  for (const std::string& f : JournalMonthFiles(dir)) stamps.push_back(StampOf(f));
  return stamps;
}

std::string FindFoundLine(const FoundEntry& e) {
  Lines lines;
  if (!LoadLines(e.path, lines)) return {};
  // The index is only trusted while that line is still byte for byte the found line; otherwise the
  // first equal line anywhere in the file is taken.
  if (e.index >= 0 && static_cast<std::size_t>(e.index) < lines.size() &&
      lines[static_cast<std::size_t>(e.index)] == e.line)
    return e.line;
  for (const std::string& l : lines)
    if (l == e.line) return l;
  return {};
}

}  // namespace krav::app
