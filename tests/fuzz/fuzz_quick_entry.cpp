// A quick-entry phrase over any bytes (typed or pasted): read or refused
// with a reason, never both; every record read is one the record's reader
// takes back, with the phrase's rest as its text and no line break in it;
// what was read is said.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/logic/quick_entry.h"
#include "engine/record.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  using namespace krav::app;
  const std::string phrase(reinterpret_cast<const char*>(data), size);
  const QuickEntry q = ReadQuickEntry(phrase, MakeDateTime(2026, 12, 13, 10, 0));
  KRAV_FUZZ_CHECK(q.records.empty() != q.why.empty());
  KRAV_FUZZ_CHECK(q.records.empty() || !q.understood.empty());
  KRAV_FUZZ_CHECK(q.records.size() <= 5);
  for (const EditorState& s : q.records) {
    const std::string line = BuildRecordLine(s, {}, {});
    KRAV_FUZZ_CHECK(ReadRecord(line).record.has_value());
    KRAV_FUZZ_CHECK(!s.reminderText.empty() && s.reminderText.find('\n') == std::string::npos);
  }
  return 0;
}
