/*
 * Stores the undone list one item per line, as the kind's letter, the key and the text separated
 * by tabs, with the key and the text passed through EncodeLine and DecodeLine. NewItems compares
 * an older list with a newer one by kind and key.
 */
#include "sync/undone.h"

#include <cstring>
#include <set>

#include "engine/store.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "sync/state.h"

namespace krav::sync {
namespace {

// The letters of UndoneItem::Kind. A kind field must be exactly one of them.
constexpr const char* kKinds = "ERCXMD";

}  // namespace

std::string UndoneFile(const std::string& dataDir) { return dataDir + "sync.undone"; }

bool LoadUndone(const std::string& dataDir, std::vector<UndoneItem>& items, std::string& error) {
  items.clear();
  Lines lines;
  const std::string file = "файл " + Cp1251ToUtf8(UndoneFile(dataDir));
  if (!LoadLinesForUpdate(UndoneFile(dataDir), lines)) {
    error = file + " не читается";
    return false;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> f;
    SplitByChar(lines[i], f, '\t');
    // The NUL test is needed because strchr also finds the string's terminating NUL, so a NUL kind
    // byte would otherwise pass.
    if (f.size() != 3 || f[0].size() != 1 || f[0][0] == '\0' || !std::strchr(kKinds, f[0][0])) {
      error = file + " повреждён в строке " + std::to_string(i + 1);
      return false;
    }
    items.push_back({static_cast<UndoneItem::Kind>(f[0][0]), DecodeLine(f[1]), DecodeLine(f[2])});
  }
  return true;
}

bool SaveUndone(const std::string& dataDir, const std::vector<UndoneItem>& items) {
  // An empty list means no file. The call succeeds when the file was already absent or its removal
  // worked.
  if (items.empty()) return !FileExists(UndoneFile(dataDir)) || RemoveFile(UndoneFile(dataDir));
  std::string bytes;
  for (const auto& item : items)
    bytes += std::string(1, static_cast<char>(item.kind)) + "\t" + EncodeLine(item.key) + "\t" +
             EncodeLine(item.text) + "\r\n";
  return SaveBytes(UndoneFile(dataDir), bytes, Flush::Now);
}

std::vector<UndoneItem> NewItems(const std::vector<UndoneItem>& before, const std::vector<UndoneItem>& now) {
  std::set<std::pair<char, std::string>> known;
  for (const auto& item : before) known.emplace(static_cast<char>(item.kind), item.key);
  std::vector<UndoneItem> fresh;
  for (const auto& item : now)
    if (!known.count({static_cast<char>(item.kind), item.key})) fresh.push_back(item);
  return fresh;
}

}  // namespace krav::sync
