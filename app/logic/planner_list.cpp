/*
 * Builds and changes the planner list. BuildPlannerList reads each occurrence line's date and time
 * once, orders the lines and puts a separator row before each new day. Rows then point into the
 * lines by index. RememberRows and KeepRows carry the marks, the current row and the top row
 * across a rebuild by identity rather than by position. MarkedEntries and EntryOf turn chosen rows
 * into ShownEntry values, and FindShownLine and DeleteEntries find their stored lines again
 * through LineShowsAs.
 */
#include "app/logic/planner_list.h"

#include <algorithm>
#include <map>
#include <set>

#include "accounting/ledger_files.h"
#include "engine/collect.h"
#include "engine/occurrence_order.h"
#include "engine/store.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "shell/paths.h"

namespace krav::app {

OccurrenceFields PlannerList::fields(const PlannerRow& r) const {
  // A separator has no line, so it gets empty fields and no index into lines is made.
  return r.separator() ? OccurrenceFields() : ViewOccurrenceLine(lines[static_cast<std::size_t>(r.line)]);
}
std::string_view PlannerList::kind(const PlannerRow& r) const { return fields(r).kind; }
std::string_view PlannerList::when(const PlannerRow& r) const { return fields(r).when; }
// Two rows of one record on different days share this key, which lets MarkedEntries list a record
// once.
std::string PlannerList::key(const PlannerRow& r) const {
  if (r.separator()) return {};
  const OccurrenceFields f = fields(r);
  std::string k(f.index);
  k += kSep3;
  k += f.source;
  return k;
}

std::string PlannerList::identity(const PlannerRow& r) const {
  if (r.separator()) return "day " + std::to_string(r.day);
  const OccurrenceFields f = fields(r);
  // The index is left out so that a row keeps its identity when lines above it leave the file;
  // head, body and source are joined with kSep4.
  std::string id(f.head);
  id += kSep4;
  id += f.body;
  id += kSep4;
  id += f.source;
  return id;
}

RememberedRows RememberRows(const PlannerList& list, int current, int top) {
  RememberedRows r;
  for (const PlannerRow& row : list.rows)
    if (row.marked) ++r.marks[list.identity(row)];
  const auto identityAt = [&list](int row) {
    // A row out of range gives an empty identity, which KeepRows treats as no row.
    return row >= 0 && static_cast<std::size_t>(row) < list.rows.size()
               ? list.identity(list.rows[static_cast<std::size_t>(row)])
               : std::string();
  };
  r.current = identityAt(current), r.top = identityAt(top);
  return r;
}

KeptRows KeepRows(const RememberedRows& before, PlannerList& after) {
  std::map<std::string, int> marks = before.marks;
  KeptRows kept;
  for (std::size_t i = 0; i < after.rows.size(); ++i) {
    PlannerRow& r = after.rows[i];
    const std::string id = after.identity(r);
    // Each match uses up one remembered mark: two marked identical rows before mark the first two
    // identical rows after.
    if (const auto m = marks.find(id); m != marks.end() && m->second > 0) r.marked = true, --m->second;
    // Only the first row carrying the remembered identity becomes the current or top row.
    if (kept.current < 0 && !before.current.empty() && id == before.current) kept.current = static_cast<int>(i);
    if (kept.top < 0 && !before.top.empty() && id == before.top) kept.top = static_cast<int>(i);
  }
  return kept;
}

std::vector<FileStamp> PlannerFilesStamp(const std::string& root, const std::string& user, DayNumber first,
                                         DayNumber last) {
  const std::string dir = shell::DataDir(root, user);
  std::vector<std::string> paths = RecordFilesOf(dir, first, last, true);
  paths.push_back(shell::AddressIndexFile(dir));
  std::vector<FileStamp> stamps;
  stamps.reserve(paths.size());
  for (const std::string& p : paths) stamps.push_back(StampOf(p));
  return stamps;
}

PlannerList BuildPlannerList(Lines occurrences) {
  PlannerList list;
  list.lines = std::move(occurrences);
  const std::size_t n = list.lines.size();
  std::vector<DayNumber> days(n);
  std::vector<int> timeKeys(n);
  // A period has few distinct date texts: the last one read is kept.
  std::string_view lastText;
  DayNumber lastTextDay = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& line = list.lines[i];
    // The collection's own form: kind, #3, "dd.mm.yyyy", a blank, "" or "hh:mm", #4.
    std::string_view when;
    // This is a fast path for the collection's own form: the separator is at 1, the date at 2 to
    // 11 and a blank at 12. #4 at 13 means no time (11 characters taken), and #4 at 18 means a
    // five-character time (16 taken). Any other line goes through the full parser.
    if (line.size() > 13 && line[1] == kSep3 && line[12] == ' ' &&
        (line[13] == kSep4 || (line.size() > 18 && line[18] == kSep4)))
      when = std::string_view(line).substr(2, line[13] == kSep4 ? 11 : 16);
    else when = ViewOccurrenceLine(line).when;
    const std::string_view date = WhenDate(when);
    // Neighbouring lines usually share a date, so the date is parsed only when its text changes;
    // an unreadable date keeps the previous day.
    if (date != lastText || i == 0) {
      lastText = date;
      if (const Reading<DayNumber> d = ReadDay(date); d) lastTextDay = *d;
    }
    days[i] = lastTextDay;
    timeKeys[i] = TimeSortKey(WhenTime(when));
  }
  const std::vector<std::uint32_t> order = OccurrenceOrder(
      days, timeKeys, [&](std::size_t i) { return std::string(ViewOccurrenceLine(list.lines[i]).time()); });
  // This leaves room for the lines plus some separators; more separators just grow the vector.
  list.rows.reserve(n + 64);
  for (std::size_t k = 0; k < n; ++k) {
    const DayNumber day = days[static_cast<std::size_t>(order[k])];
    // A separator goes in whenever the day differs from the previous sorted line, and always
    // before the first one.
    if (k == 0 || day != days[static_cast<std::size_t>(order[k - 1])]) list.rows.push_back({-1, day, false});
    list.rows.push_back({static_cast<std::int32_t>(order[k]), day, false});
  }
  return list;
}

std::string PlannerStatus(DateTime start, int days) {
  // Example: start 01.02.2024 with 10 days gives "С 01.02.2024 по 11.02.2024 (10 дней)", the end
  // being start plus days.
  return Ru("С ") + DateToText(start) + Ru(" по ") + DateToText(start + days) + " (" +
         PluralForm(days, Ru("день"), Ru("дня"), Ru("дней"), true) + ")";
}

const std::vector<int>& PeriodLengths() {
  static const std::vector<int> lengths{1, 3, 5, 10, 15, 30};
  return lengths;
}

std::string PeriodCaption(int days) { return PluralForm(days, Ru("день"), Ru("дня"), Ru("дней"), true); }

std::string RowTime(std::string_view when) {
  const std::string_view time = WhenTime(when);
  return time.empty() ? Ru("При загрузке") : std::string(time);
}

ShownEntry EntryOf(const PlannerList& list, const PlannerRow& row) {
  const OccurrenceFields f = list.fields(row);
  // row.line is used as an index directly, so the row must be an entry row, not a separator.
  return {std::string(f.source), TextToInt(f.index), list.lines[static_cast<std::size_t>(row.line)]};
}

std::vector<ShownEntry> MarkedEntries(const PlannerList& list) {
  std::vector<ShownEntry> entries;
  std::set<std::string> seen;
  for (const PlannerRow& r : list.rows) {
    // Separators, unmarked rows and kind 5 rows are skipped; several marked rows sharing one key
    // give one entry.
    if (r.separator() || !r.marked || list.kind(r) == "5") continue;
    if (seen.insert(list.key(r)).second) entries.push_back(EntryOf(list, r));
  }
  return entries;
}

bool LineShowsAs(std::string_view line, std::string_view occurrence) {
  const OccurrenceFields shown = ViewOccurrenceLine(occurrence);
  const std::string_view kind = shown.kind;
  // A line of another kind never matches, and no kind 5 line matches anything.
  if (LineKind(line) != kind || kind == "5") return false;
  // The line is the one shown only when it gives that very occurrence on
  // its day: kind, date, time, text and amount, not the text alone (a daily
  // and a one-time reminder may share their text).
  const Reading<DayNumber> shownDay = ReadDay(shown.date());
  if (!shownDay) return false;
  const DayNumber day = *shownDay;
  Lines produced;
  Collection c;
  // The collection covers only that day and its date text, so only what the line produces on that
  // day is compared.
  c.first = c.last = day;
  c.out = &produced;
  c.dayTexts = {DateToText(static_cast<double>(day))};
  // Kinds 3 and 4 go through ExpandRecord, which may produce several occurrences; other kinds
  // produce one through EmitOccurrence.
  if (kind == "3" || kind == "4") ExpandRecord(c, line, shown.index, kind, shown.source);
  else EmitOccurrence(c, line, shown.index, shown.source);
  // c.used bounds the produced lines that are read, not produced.size().
  for (std::size_t i = 0; i < c.used; ++i) {
    const OccurrenceFields produced1 = ViewOccurrenceLine(produced[i]);
    // Head and body must both equal the shown occurrence's; source and index are not compared.
    if (produced1.head == shown.head && produced1.body == shown.body) return true;
  }
  return false;
}

std::string FindShownLine(const ShownEntry& e) {
  Lines lines;
  if (!LoadLines(e.path, lines)) return {};
  // The index from the last rebuild is only a hint: it is tried first, then the whole file is
  // scanned.
  if (e.index >= 0 && e.index < static_cast<std::int64_t>(lines.size()) &&
      LineShowsAs(lines[static_cast<std::size_t>(e.index)], e.occurrence))
    return lines[static_cast<std::size_t>(e.index)];
  for (const auto& l : lines)
    if (LineShowsAs(l, e.occurrence)) return l;
  return {};
}

namespace {

// The data directory of a record file: the user's folder, for the store and
// for the journals under "Plan/" alike.
std::string DataDirOfFile(const std::string& root, const std::string& user) { return shell::DataDir(root, user); }

std::string CannotWrite(const std::string& path) {
  return Ru("Файл ") + path + Ru(" не удалось прочитать или записать; он оставлен как был.");
}

}  // namespace

namespace {

// Moves FirstDate and LastChanges back for deleted operations; the message
// when that could not be written.
void MarkDeletedOperations(const Lines& lines, const std::string& root, const std::string& user,
                           ChangeResult& result) {
  // When the marks cannot be written, the message names the user settings file and warns that the
  // report's balances may be wrong.
  if (!accounting::MarkChangedOperations({root, user}, lines))
    result.error = Ru("Отметка об изменении в файле ") + shell::UserSettingsFile(DataDirOfFile(root, user)) +
                   Ru(" не записана: остатки в отчёте могут быть неверны.");
}

}  // namespace

ChangeResult DeleteEntries(const std::vector<ShownEntry>& entries, const std::string& root,
                           const std::string& user) {
  ChangeResult result;
  const std::string dir = DataDirOfFile(root, user);
  // Grouping by path means each file is loaded, changed and saved once, with all its entries
  // resolved together.
  std::map<std::string, std::vector<const ShownEntry*>> byFile;
  for (const auto& e : entries) byFile[e.path].push_back(&e);
  for (const auto& fileEntries : byFile) {
    const std::string& path = fileEntries.first;  // named, not bound: lambdas capture it
    const std::vector<const ShownEntry*>& list = fileEntries.second;
    // The trash gets the lines and the file loses them in one update: both
    // or neither, the trash saved first so that no stop midway loses a line.
    Lines deleted;
    int missing = 0;
    std::string failed;
    const bool ok = UpdateFiles(
        dir, {{shell::TrashFile(dir)}, {path}},
        [&](std::vector<Lines>& files) {
          Lines& lines = files[1];
          // deleted and missing are reset on entry, so they hold what the last run of this
          // callback found.
          deleted.clear();
          missing = 0;
          // Each entry's line: at its index while that still shows it, else
          // the first line that does and is not taken yet.
          std::set<std::size_t> doomed;
          for (const ShownEntry* e : list) {
            std::size_t at = lines.size();
            if (e->index >= 0 && e->index < static_cast<std::int64_t>(lines.size()) &&
                !doomed.count(static_cast<std::size_t>(e->index)) &&
                LineShowsAs(lines[static_cast<std::size_t>(e->index)], e->occurrence))
              at = static_cast<std::size_t>(e->index);
            for (std::size_t i = 0; at == lines.size() && i < lines.size(); ++i)
              if (!doomed.count(i) && LineShowsAs(lines[i], e->occurrence)) at = i;
            if (at == lines.size()) ++missing;
            else doomed.insert(at);
          }
          // The callback reports no change when no entry's line was found.
          if (doomed.empty()) return false;
          Lines kept;
          // deleted is filled from the highest index down, so the trash receives the lines in
          // reverse file order.
          for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) deleted.push_back(lines[*it]);
          // A new vector is built instead of erasing in place, so the indices in doomed stay valid
          // while lines are read.
          for (std::size_t i = 0; i < lines.size(); ++i)
            if (!doomed.count(i)) kept.push_back(lines[i]);
          lines = std::move(kept);
          AddToTrash(files[0], deleted);
          return true;
        },
        &failed);
    // A file that fails sets the error and adds nothing to the counts; the remaining files are
    // still handled, and a later failure replaces the message.
    if (!ok) {
      result.error = CannotWrite(failed);
      continue;
    }
    result.missing += missing;
    // done counts the lines actually removed; entries whose line was not found are counted in
    // missing instead.
    MarkDeletedOperations(deleted, root, user, result);
    result.done += static_cast<int>(deleted.size());
  }
  return result;
}

std::string DeleteQuestion(int count, bool fromTrash) {
  std::string question = Ru("Вы действительно хотите удалить ") +
                         PluralForm(count, Ru("запись"), Ru("записи"), Ru("записей"), true) +
                         (fromTrash ? Ru(" из корзины ?") : Ru(" ?"));
  // More than the trash keeps: the person is told where the rest stays.
  if (!fromTrash && count > static_cast<int>(kTrashCapacity))
    question += Ru(" Корзина хранит последние ") + std::to_string(kTrashCapacity) +
                Ru(" строк; остальные останутся только в сегодняшней резервной копии (Backup).");
  // The note about the trash's capacity is only added when deleting from the list, not when
  // deleting from the trash itself.
  return question;
}

}  // namespace krav::app
