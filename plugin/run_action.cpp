#include "engine/collect.h"
#include "engine/dates.h"
#include "engine/line_views.h"
#include "engine/text.h"
#include "platform/process.h"
#include "plugin/dorvik.h"
#include "shell/messages.h"

namespace krav::dorvik {
namespace {

// The record behind an occurrence, when the line at its index still is that
// record: an action record whose text is the occurrence's description.
bool RecordAt(const Lines& lines, int index, const std::string& description, std::string& record) {
  if (index < 0 || index >= static_cast<int>(lines.size()) || lines[index].empty()) return false;
  const std::string& line = lines[index];
  const RecordFields r = ViewRecord(line);
  if (r.kind != "4" || r.text != description) return false;
  record = line;
  return true;
}

void Launch(const DorvikState& s, const std::string& record) {
  const RecordFields r = ViewRecord(record);
  const std::string_view type = r.actionType();
  if (type == "P") {
    const std::string program(r.actionValue());
    const std::string file = GetField(program, '|', 1);
    const std::string parameters = GetField(program, '|', 2);
    if (FileExists(file)) StartProgram(file, parameters);
  } else if (type == "C") {
    const std::string part = GetField(r.actionValue(), kSep1, 2);
    const int number = TextToInt(GetField(part, ',', 3));
    PostWindowMessage(s.shellWindow, shell::kMsgShellCommandBase + number, 0, 0);
  }
}

}  // namespace

void RunAction(const DorvikState& s, const std::string& occurrence) {
  const OccurrenceFields o = ViewOccurrenceLine(occurrence);
  const std::string description(o.body), path(o.source);
  Lines lines;
  LoadLines(path, lines);
  std::string record;
  if (!RecordAt(lines, TextToInt(o.index), description, record)) {
    // The store changed since today's list was made: find the occurrence
    // again in a fresh collection.
    Lines fresh;
    const DateTime today = static_cast<double>(Today());
    CollectRange(fresh, today, today, s.root, s.user, {false, false});
    bool found = false;
    for (const auto& line : fresh) {
      const OccurrenceFields f = ViewOccurrenceLine(line);
      if (f.head == o.head && f.body == description && f.source == path &&
          RecordAt(lines, TextToInt(f.index), description, record)) {
        found = true;
        break;
      }
    }
    if (!found) return;
  }
  Launch(s, record);
}

}  // namespace krav::dorvik
