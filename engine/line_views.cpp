/*
 * Reads the engine's separator-delimited lines field by field and writes journal lines back. Each
 * View function splits a line once into 1-based fields and returns string_views into that line, so
 * the line must outlive the result. The member functions split one field further on a lower
 * separator only when they are called.
 */
#include "engine/line_views.h"

#include "engine/collect.h"
#include "engine/text.h"

namespace krav {

RecordFields ViewRecord(std::string_view line) {
  const SplitFields<4> f(line, kSep3);
  return {f[1], f[2], f[3], f[4]};
}

std::string_view RecordFields::actionType() const { return FieldView(action, kSep2, 1); }

// Splits at the first kSep2 only, so a value that holds more kSep2 characters stays whole. A field
// with no separator gives an empty view, not the whole field.
std::string_view RecordFields::actionValue() const {
  const std::size_t at = action.find(kSep2);
  return at == std::string_view::npos ? std::string_view() : action.substr(at + 1);
}

JournalFields ViewJournalLine(std::string_view line) {
  const SplitFields<7> f(line, kSep3);
  return {f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

std::string_view JournalFields::operationName() const { return FieldView(operation, kSep1, 1); }
std::string_view JournalFields::incomeAccount() const { return FieldView(operation, kSep1, 2); }
std::string_view JournalFields::expenseAccount() const { return FieldView(operation, kSep1, 3); }

std::string WriteNote(std::string_view date, std::string_view time, std::string_view text) {
  return JoinFields({"1", date, time, text}, kSep3);
}

std::string WriteOperation(std::string_view date, std::string_view time, std::string_view operation,
                           std::string_view comment, std::string_view amount) {
  std::string description(FieldView(operation, kSep1, 1));
  description += ' ';
  // An operation named "Rent" with the comment "May" gets the description "Rent (May)". An empty
  // comment leaves the name followed by a blank.
  if (!comment.empty()) ((description += '(') += comment) += ')';
  return JoinFields({"2", date, time, description, operation, comment, amount}, kSep3);
}

std::string_view LineKind(std::string_view line) { return FieldView(line, kSep3, 1); }

std::string_view LineText(std::string_view line) {
  const std::string_view kind = LineKind(line);
  // Journal lines keep their text in field 4 and records in field 3, so each pair of kinds goes
  // through its own view. Any other kind has no text and gives an empty view.
  if (kind == "1" || kind == "2") return ViewJournalLine(line).text;
  if (kind == "3" || kind == "4") return ViewRecord(line).text;
  return {};
}

OccurrenceFields ViewOccurrenceLine(std::string_view line) {
  const SplitFields<4> parts(line, kSep4);
  const SplitFields<2> head(parts[1], kSep3), body(parts[2], kSep1);
  OccurrenceFields o;
  o.kind = head[1];
  o.when = head[2];
  o.description = body[1];
  o.amount = body[2];
  o.index = parts[3];
  o.source = parts[4];
  o.head = parts[1];
  o.body = parts[2];
  return o;
}

std::string_view OccurrenceFields::date() const { return WhenDate(when); }
std::string_view OccurrenceFields::time() const { return WhenTime(when); }

TrashFields ViewTrashLine(std::string_view trashLine) {
  const SplitFields<2> f(trashLine, kSep4);
  return {f[1], f[2]};
}

}  // namespace krav
