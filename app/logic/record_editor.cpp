/*
 * Converts between stored record lines and the record editor's state, and saves that state.
 * OpenRecord reads a line into an EditorState and calls StepForward once. StepForward and StepBack
 * move between the kind, recurrence, simple, operation and reminder pages and set which buttons
 * are enabled. CheckForSave validates the page the state is on, and BuildRecordLine and TargetFile
 * decide what line is written and to which file. SaveRecord runs these in order: it checks, sets
 * the accounting marks, then in one UpdateFiles call removes the line being replaced and appends
 * the new one. BuildCommandList builds the command choices that kind 4 records refer to through
 * CommandItem::text().
 */
#include "app/logic/record_editor.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "accounting/ledger_files.h"
#include "engine/dates.h"
#include "engine/line_views.h"
#include "engine/money.h"
#include "engine/record.h"
#include "engine/store.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "shell/paths.h"
#include "shell/settings_keys.h"

namespace krav::app {
namespace {

// Returns everything after the first '=' of an INI line, so "a=b=c" gives "b=c"; a line with no
// '=' gives an empty string, which yields no usable key.
std::string ValueOf(const std::string& iniLine) {
  const std::size_t eq = iniLine.find('=');
  return eq == std::string::npos ? std::string() : iniLine.substr(eq + 1);
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  SplitByChar(text, parts, sep);
  return parts;
}

// The file-name part of a program path: after the last "/", "\" or ":".
std::string FileNamePart(const std::string& path) {
  // Example: "C:\\Tools\\calc.exe" gives "calc.exe" and "D:run.exe" gives "run.exe"; a path ending
  // in a separator gives an empty name.
  const std::size_t at = path.find_last_of("/\\:");
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

// The stored form of a command is its icon index, kSep1, then the whole hot-key element.
// OpenRecord finds kind 4 commands by comparing this exact string with the saved action value, so
// changing the format stops stored commands from matching.
std::string CommandItem::text() const { return std::to_string(iconIndex) + kSep1 + element; }
std::string CommandItem::title() const { return GetField(element, ',', 1); }

std::vector<CommandItem> BuildCommandList(const std::string& root, const std::string& userSettingsFile) {
  const std::string programs = shell::ProgramsFile(root);
  const Lines filter = ReadIniSection(userSettingsFile, shell::kTreeSection);
  // Modules come from both the tree and the comps sections of the programs file. Each module's
  // value, split by ';', lists the module's own key first, then elements whose field 2 names
  // further keys (see the final loop).
  Lines modules = ReadIniSection(programs, shell::kTreeSection);
  for (auto& l : ReadIniSection(programs, shell::kCompsSection)) modules.push_back(std::move(l));

  std::vector<CommandItem> items;
  int icons = 0;
  // A key passes when the user's tree section is empty, or when any ';'-separated part of any of
  // its values equals the key. The key's hot-key value is then split by ';' into one item per
  // element. Icon indexes are counted only for elements whose icon file exists, so they run 0, 1,
  // 2 in the order items are added, skipping elements without an icon.
  auto addKey = [&](const std::string& key) {
    if (key.empty()) return;
    bool allowed = filter.empty();
    for (const auto& f : filter)
      for (const auto& e : Split(ValueOf(f), ';')) allowed = allowed || e == key;
    if (!allowed) return;
    const std::string value = ReadIniString(programs, shell::kHotKeysSection, key, "");
    if (value.empty()) return;
    for (const auto& element : Split(value, ';')) {
      CommandItem item;
      item.element = element;
      const std::string icon = GetField(element, ',', 2);
      if (!icon.empty() && FileExists(shell::CommandIconFile(root, icon))) {
        item.iconFile = shell::CommandIconFile(root, icon);
        item.iconIndex = icons++;
      }
      items.push_back(std::move(item));
    }
  };
  for (const auto& line : modules) {
    const std::vector<std::string> elements = Split(ValueOf(line), ';');
    for (std::size_t i = 0; i < elements.size(); ++i) addKey(i == 0 ? elements[i] : GetField(elements[i], ',', 2));
  }
  return items;
}

EditorState OpenRecord(const std::string& line, bool editable, const std::vector<CommandItem>& commands) {
  EditorState s;
  if (line.empty()) return s;
  s.mode = editable ? EditorMode::Edit : EditorMode::View;
  const std::string_view kind = LineKind(line);
  // Any kind marker other than "2", "3" or "4" opens as a note (kind 1).
  s.kind = kind == "2" ? 2 : kind == "3" ? 3 : kind == "4" ? 4 : 1;
  // Both views are taken for every line. The switch uses the one that fits the kind, and r is
  // still needed after the switch for openedSchedule.
  const JournalFields j = ViewJournalLine(line);
  const RecordFields r = ViewRecord(line);
  switch (s.kind) {
    case 1:
      s.text = j.text;
      s.date = j.date;
      s.time = j.time;
      break;
    case 2:
      s.comment = j.comment;
      s.amount = j.amount;
      s.operationDate = j.date;
      s.operationTime = j.time;
      s.openedOperation = j.operation;
      break;
    default: {
      s.reminderText = r.text;
      LoadSchedule(s.recurrence, r.schedule);
      if (s.kind == 4) {
        s.runProgram = r.actionType() == "P";
        if (s.runProgram) {
          s.programPath = r.actionValue();
        } else {
          // Compares the stored action with each command's text(). With duplicates the last match
          // wins, and no match leaves s.command at its default.
          for (std::size_t i = 0; i < commands.size(); ++i)
            if (commands[i].text() == r.actionValue()) s.command = static_cast<int>(i);
        }
      }
      break;
    }
  }
  (void)StepForward(s);
  s.nextEnabled = true;  // "Дальше" and "Закрыть " are enabled after the first step
  // The opened schedule and recurrence are captured after StepForward, so a weekday filled in by
  // DefaultWeekday is part of the opened state. ScheduleOf can then still return the stored
  // schedule for a record saved unchanged.
  if (s.kind == 3 || s.kind == 4) {
    s.openedSchedule = r.schedule;
    s.openedRecurrence = s.recurrence;
  }
  return s;
}

// Returns an empty string when the step was taken or no step applies. Otherwise it returns
// CheckRecurrence's message and the state stays on the recurrence page. Kinds 1 and 2 go from the
// kind page straight to their single input page, while 3 and 4 go through the recurrence page to
// the reminder page. Done is enabled only on a last page and never in View mode.
std::string StepForward(EditorState& s) {
  const bool view = s.mode == EditorMode::View;
  if (s.page == kKindPage) {
    s.backEnabled = true;
    DefaultWeekday(s.recurrence);
    if (s.kind == 1 || s.kind == 2) {
      s.page = s.kind == 1 ? kSimplePage : kOperationPage;
      s.nextEnabled = false;
      s.doneEnabled = !view;
    } else {
      s.page = kRecurrencePage;
    }
    return {};
  }
  if (s.page == kRecurrencePage) {
    const std::string message = CheckRecurrence(s.recurrence);
    if (!message.empty()) return message;
    s.page = kReminderPage;
    s.nextEnabled = false;
    s.doneEnabled = !view;
  }
  return {};
}

// Every step back disables Done, since only the last pages may save. Leaving the recurrence page
// also disables Back, because the kind page is first; on any other page only Done changes.
void StepBack(EditorState& s) {
  s.doneEnabled = false;
  switch (s.page) {
    case kRecurrencePage:
      s.backEnabled = false;
      s.page = kKindPage;
      break;
    case kSimplePage:
    case kOperationPage:
      s.page = kKindPage;
      s.backEnabled = false;
      s.nextEnabled = true;
      break;
    case kReminderPage:
      s.page = kRecurrencePage;
      s.nextEnabled = true;
      break;
    default: break;
  }
}

bool HasUnsavedInput(const EditorState& opened, const EditorState& now) {
  if (now.mode == EditorMode::View) return false;
  // Only entered content is compared; mode, page, button flags and the opened* fields are left
  // out, so moving between pages never counts as a change. The recurrence is compared as a whole
  // through its operator==.
  auto content = [](const EditorState& s) {
    return std::tie(s.kind, s.text, s.date, s.time, s.recurrence, s.reminderText, s.runProgram, s.programPath,
                    s.command, s.operation, s.comment, s.amount, s.operationDate, s.operationTime);
  };
  return content(opened) != content(now);
}

MessageRequest UnsavedQuestion() {
  MessageRequest r = Message(Ru("Запись не сохранена"), Ru("Сохранить изменения?"), Picture::Question);
  r.button2 = Ru("Да");
  r.button3 = Ru("Нет");
  r.button4 = Ru("Отмена");
  // One answer per button slot, the first standing for the window closed without a button;
  // CloseChoiceOf treats that answer like Cancel.
  r.answers = {Answer::Closed, Answer::Yes, Answer::No, Answer::Cancel};
  return r;
}

CloseChoice CloseChoiceOf(Answer answer) {
  if (answer == Answer::Yes) return CloseChoice::Save;
  if (answer == Answer::No) return CloseChoice::Discard;
  // Cancel, a closed window and any other answer keep the editor open.
  return CloseChoice::Stay;
}

// Index of the first exact match of the remembered operation text, or -1 when the list no longer
// holds it.
int ReselectOperation(const Lines& operations, const std::string& remembered) {
  for (std::size_t i = 0; i < operations.size(); ++i)
    if (operations[i] == remembered) return static_cast<int>(i);
  return -1;
}

// Checks only the fields of the page the state is on, in order, and returns the first failing
// message; empty means the record may be saved. Any page other than the three input pages is
// refused, so a state must be stepped to its last page first. SaveQuickEntry passes an empty
// operation list, which only the operation page reads.
std::string CheckForSave(const EditorState& s, const Lines& operations) {
  switch (s.page) {
    case kSimplePage:
      if (!s.date.reads()) return Ru("Вы неправильно указали дату записи !");
      if (!s.time.reads()) return Ru("Вы неправильно указали время записи !");
      if (RecordSafeText(s.text).empty()) return Ru("Вы не указали текст записи !");
      return {};
    case kReminderPage:
      if (s.recurrence.timeKind == kAtTime && !s.recurrence.time.reads())
        return Ru("Вы неправильно указали время !");
      if (ActionShown(s) && s.runProgram && RecordSafeText(s.programPath).empty())
        return Ru("Программа для запуска указана неправильно !");
      // Not in the original checks: an action without a command would save
      // an empty caption and an empty command.
      if (ActionShown(s) && !s.runProgram && s.command < 0) return Ru("Вы не выбрали команду из списка !");
      if (ReminderTextShown(s) && RecordSafeText(s.reminderText).empty())
        return Ru("Вы не указали текст сообщение напоминания !");
      return {};
    case kOperationPage:
      if (!s.operationDate.reads()) return Ru("Вы неправильно указали дату записи !");
      if (!s.operationTime.reads()) return Ru("Вы неправильно указали время записи !");
      // The amount must read before its value is dereferenced; zero and negative amounts are
      // refused.
      if (!s.amount.reads())
        return Ru(
            "Сумма операции — не число: цифры, пробелы между тысячами и точка или запятая перед копейками "
            "(1 500,50) !");
      else if (*s.amount.value() <= 0) return Ru("Сумма операции должна быть больше нуля !");
      // The index must fall inside the list passed in, so a selection beyond the current list is
      // refused here.
      if (s.operation < 0 || s.operation >= static_cast<int>(operations.size()))
        return Ru("Операция не указана, если список операций пуст, то воспользуйтесь настройкой !");
      return {};
    default: return Ru("Запись ещё не заполнена !");
  }
}

namespace {

// The schedule to write: the opened one as it stood while the page's values
// are those it gave, so that a record saved unchanged keeps its line.
std::string ScheduleOf(const EditorState& s) {
  if (!s.openedSchedule.empty() && s.recurrence == s.openedRecurrence) return s.openedSchedule;
  return BuildSchedule(s.recurrence);
}

}  // namespace

std::string BuildRecordLine(const EditorState& s, const Lines& operations,
                            const std::vector<CommandItem>& commands) {
  // Kinds 1 and 2 write journal lines and kind 3 writes a reminder; every other kind, 4 included,
  // writes an action record.
  switch (s.kind) {
    case 1: return WriteNote(Stored(s.date), Stored(s.time), RecordSafeText(s.text));
    case 2: {
      const std::string operation = s.operation >= 0 ? operations.at(static_cast<std::size_t>(s.operation)) : "";
      return WriteOperation(Stored(s.operationDate), Stored(s.operationTime), operation, RecordSafeText(s.comment),
                            Stored(s.amount));
    }
    case 3: {
      PlannerRecord r;
      r.schedule = ScheduleOf(s);
      r.text = RecordSafeText(s.reminderText);
      return WriteRecord(r);
    }
    default: {
      PlannerRecord r;
      r.kind = PlannerRecord::Kind::Action;
      r.schedule = ScheduleOf(s);
      if (s.runProgram) {
        r.action = RecordSafeText(s.programPath);
        // Example: programPath "C:\\bin\\tool.exe" gets the caption "Запуск программы tool.exe".
        r.text = Ru("Запуск программы ") + FileNamePart(r.action);
        r.actionType = PlannerRecord::ActionType::Program;
      } else if (s.command >= 0 && s.command < static_cast<int>(commands.size())) {
        // A command record's caption is the command's title, and its action is text(), the same
        // string OpenRecord matches on.
        const CommandItem& item = commands[static_cast<std::size_t>(s.command)];
        r.text = RecordSafeText(item.title());
        r.action = item.text();
        r.actionType = PlannerRecord::ActionType::Command;
      }
      return WriteRecord(r);
    }
  }
}

// Notes and operations go to the journal file named by their date, so a changed date moves the
// record to another file. Reminders and actions all go to the single store file.
std::string TargetFile(const EditorState& s, const std::string& dataDir) {
  if (s.kind == 1) return dataDir + JournalFileName(s.date.text());
  if (s.kind == 2) return dataDir + JournalFileName(s.operationDate.text());
  return shell::StoreFile(dataDir);
}

namespace {

// The index of the opened line in its file: where it was shown if it is
// still there, else its first copy; none when it has gone.
std::optional<std::size_t> OpenedAt(const Lines& lines, const Replacing& r) {
  if (r.index >= 0 && r.index < static_cast<std::int64_t>(lines.size()) &&
      lines[static_cast<std::size_t>(r.index)] == r.line)
    return static_cast<std::size_t>(r.index);
  const auto it = std::find(lines.begin(), lines.end(), r.line);
  if (it == lines.end()) return std::nullopt;
  return static_cast<std::size_t>(it - lines.begin());
}

}  // namespace

SaveResult SaveRecord(const EditorState& s, const Lines& operations, const std::vector<CommandItem>& commands,
                      const std::string& root, const std::string& user, const Replacing* replacing) {
  // A view-only state, or one whose Done button is not enabled, saves nothing and returns a
  // default result.
  if (s.mode == EditorMode::View || !s.doneEnabled) return {};
  if (const std::string message = CheckForSave(s, operations); !message.empty())
    return {false, Ru("Добавление записи"), message, {}};
  const std::string dataDir = shell::DataDir(root, user);
  const std::string target = TargetFile(s, dataDir);
  // A journal target's directory may not exist yet, so it is created from the part of the path
  // before the last '/'.
  if (s.kind == 1 || s.kind == 2) ForceDir(target.substr(0, target.rfind('/')));
  const std::string line = BuildRecordLine(s, operations, commands);
  // The accounting marks go first: a mark set before a save that then fails
  // costs a recomputation, a save without its mark a wrong balance.
  const accounting::Ledger ledger{root, user};
  bool marked = s.kind != 2 || accounting::MarkAccountingChange(ledger, Stored(s.operationDate));
  // MarkChangedOperations is placed before "&& marked" so it still runs when the first mark
  // failed; either failure leaves marked false.
  if (replacing) marked = accounting::MarkChangedOperations(ledger, {replacing->line}) && marked;
  // The paths of the one update: the target, the opened line's file, and
  // the note for the calendar where the store is synchronised.
  std::vector<FileToUpdate> files{{target, WhenEmpty::Delete}};
  // When the opened line is in a different file from the target, such as a note whose date
  // changed, that file becomes the second file of the update and the line is removed there.
  // Otherwise removal and append happen in the same Lines, so the edited line moves to the end of
  // the file.
  const bool elsewhere = replacing && replacing->path != target;
  if (elsewhere) files.push_back({replacing->path, WhenEmpty::Delete});
  // A synchronisation edit note is written only when a store line is replaced by a different store
  // line while the sync state file exists. That note file is the last file of the update, hence
  // f.back().
  const bool noteEdit = replacing && replacing->path == shell::StoreFile(dataDir) &&
                        target == shell::StoreFile(dataDir) && FileExists(shell::SyncStateFile(dataDir)) &&
                        replacing->line != line;
  if (noteEdit) files.push_back({shell::SyncEditsFile(dataDir), WhenEmpty::Delete});
  bool missing = false;
  std::string failed;
  const bool ok = UpdateFiles(
      dataDir, files,
      [&](std::vector<Lines>& f) {
        // If the opened line is gone, nothing is removed and no sync note is written, but the new
        // line is still appended; missing reports this to the caller.
        if (replacing) {
          Lines& old = f[elsewhere ? 1 : 0];
          const std::optional<std::size_t> at = OpenedAt(old, *replacing);
          missing = !at;
          if (at) old.erase(old.begin() + static_cast<std::ptrdiff_t>(*at));
          if (at && noteEdit) f.back().push_back(SyncEditLine(replacing->line, line));
        }
        f[0].push_back(line);
        return true;
      },
      &failed);
  if (!ok)
    return {false,
            Ru("Добавление записи"),
            Ru("Запись не сохранена: файл ") + failed + Ru(" не удалось прочитать или записать."),
            {}};
  // A successful result carries the written line and whether the replaced line was missing. A
  // failed mark still counts as saved, with a warning added below.
  SaveResult saved{true, {}, {}, line, missing};
  if (!marked) {
    saved.title = Ru("Добавление записи");
    saved.message = Ru("Запись сохранена, но отметка об изменении в файле ") + shell::UserSettingsFile(dataDir) +
                    Ru(" не записана: остатки в отчёте могут быть неверны.");
  }
  return saved;
}

}  // namespace krav::app
