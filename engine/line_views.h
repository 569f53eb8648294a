// The lines of the record files read field by field, as views into the
// line: a store record (kinds "3" and "4"), a journal line (kinds "1" and
// "2") and an occurrence line of the collection; and the journal lines
// written. Nothing outside the engine splits these lines itself. The views
// read what is there without checking it: ReadRecord, ReadDay and
// ReadMoney say whether a field is what it should be.
#pragma once

#include <string>
#include <string_view>

namespace krav {

// kind #3 schedule #3 text [#3 action]; the action is "P" #2 program or
// "C" #2 command.
struct RecordFields {
  std::string_view kind, schedule, text, action;
  std::string_view actionType() const;   // "P", "C" or whatever stands there
  std::string_view actionValue() const;  // all after the type and its separator
};
RecordFields ViewRecord(std::string_view line);

// kind #3 date #3 time #3 text; an operation goes on: #3 operation #3
// comment #3 amount, its operation being name #1 income account #1 expense
// account as the operations list holds it, and its text the description.
struct JournalFields {
  std::string_view kind, date, time, text, operation, comment, amount;
  std::string_view operationName() const;
  std::string_view incomeAccount() const;
  std::string_view expenseAccount() const;
};
JournalFields ViewJournalLine(std::string_view line);

// The stored lines of a note and of an operation; an operation's text is
// its name and the comment in brackets.
std::string WriteNote(std::string_view date, std::string_view time, std::string_view text);
std::string WriteOperation(std::string_view date, std::string_view time, std::string_view operation,
                           std::string_view comment, std::string_view amount);

// A line of any kind: its kind, and the text a person knows it by (a
// record's text, a note's or an operation's description).
std::string_view LineKind(std::string_view line);
std::string_view LineText(std::string_view line);

// An occurrence line as PutOccurrenceLine writes it, read back: kind #3
// when #4 description [#1 amount] #4 index #4 source, the when being the
// date, a blank and the time ("" for a whole day).
struct OccurrenceFields {
  std::string_view kind, when, description, amount, index, source;
  std::string_view date() const;
  std::string_view time() const;
  std::string_view head;  // kind #3 when: the same for every line of one occurrence
  std::string_view body;  // description [#1 amount]
};
OccurrenceFields ViewOccurrenceLine(std::string_view line);

// A trash line: "dd.mm.yyyy hh:mm" #4 the deleted line (see TrashLine).
struct TrashFields {
  std::string_view deletedAt, line;
};
TrashFields ViewTrashLine(std::string_view trashLine);

}  // namespace krav
