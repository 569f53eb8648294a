// What a calendar server or a damaged file can hand the synchronisation: a
// multistatus keeps only hrefs and ETags that may be kept; the state and the
// undone list read back as they were written; an edit put into any event text
// reads back as the record or falls back to the planner's own text; a server
// text as it is shown holds no control character.
#include <cstdint>
#include <string>

#include "engine/text.h"
#include "fuzz_support.h"
#include "platform/encoding.h"
#include "sync/caldav.h"
#include "sync/event_patch.h"
#include "sync/events.h"
#include "sync/server_text.h"
#include "sync/state.h"
#include "sync/undone.h"

namespace {

using namespace krav;

void Listing(const std::string& bytes) {
  sync::Multistatus m;
  if (!sync::ParseMultistatus(bytes, m)) return;
  for (const auto& item : m.items) {
    KRAV_FUZZ_CHECK(sync::IsKeepableToken(item.href) && item.href[0] == '/');
    KRAV_FUZZ_CHECK(sync::IsKeepableToken(item.etag));
  }
}

void StateFile(const std::string& bytes) {
  const std::string dir = fuzz::UserDir();
  if (!SaveBytes(sync::StateFile(dir), bytes)) return;
  sync::SyncState state;
  std::string error;
  if (!sync::LoadState(dir, state, error)) return;
  const std::string text = sync::StateText(state);
  KRAV_FUZZ_CHECK(SaveBytes(sync::StateFile(dir), text));
  sync::SyncState again;
  KRAV_FUZZ_CHECK(sync::LoadState(dir, again, error));
  KRAV_FUZZ_CHECK(sync::StateText(again) == text);
  KRAV_FUZZ_CHECK(again.entries.size() == state.entries.size());
}

void UndoneFile(const std::string& bytes) {
  const std::string dir = fuzz::UserDir();
  if (!SaveBytes(sync::UndoneFile(dir), bytes)) return;
  std::vector<sync::UndoneItem> items, again;
  std::string error;
  if (!sync::LoadUndone(dir, items, error)) return;
  KRAV_FUZZ_CHECK(sync::SaveUndone(dir, items));
  KRAV_FUZZ_CHECK(sync::LoadUndone(dir, again, error));
  KRAV_FUZZ_CHECK(again.size() == items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    KRAV_FUZZ_CHECK(again[i].key == items[i].key && again[i].text == items[i].text);
}

void Patch(const std::string& bytes) {
  static const std::string record = "3" + std::string(1, kSep3) + "2" + kSep1 + "11" + kSep2 + "01.12.2026" +
                                    kSep2 + "00:00" + kSep1 + "22" + kSep2 + "09:00" + kSep3 + Ru("Зарядка");
  std::string why;
  const std::string text = sync::PatchedEventText(bytes, record, "uid-1", why);
  if (!text.empty()) KRAV_FUZZ_CHECK(sync::RecordOfEvent(text).record == record);
}

void Shown(const std::string& bytes) {
  const std::string shown = sync::Shown(bytes, 120);
  for (const char c : shown) KRAV_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  KRAV_FUZZ_CHECK(shown.size() <= 4 * 120 + 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: Listing(bytes); break;
    case 1: StateFile(bytes); break;
    case 2: UndoneFile(bytes); break;
    case 3: Patch(bytes); break;
    default: Shown(bytes); break;
  }
  return 0;
}
