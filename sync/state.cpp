/*
 * Reads and writes the synchronisation state file: a header line with the format version, the
 * calendar address and an optional sync token, then one tab-separated line per entry holding its
 * UID, href, ETag, a string of one-letter flags, the record and, in version 2, its text. Loading
 * checks every line and rejects the whole file at the first bad one, naming it; saving always
 * writes version 2. Beside it an edits file collects pairs of a record before and after a
 * replacement, appended while a state exists and dropped from the front once taken.
 */
#include "sync/state.h"

#include "engine/store.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "shell/paths.h"
#include "sync/server_text.h"

namespace krav::sync {
namespace {

// Version 2 writes every field encoded (EncodeLine), so that no value can
// add a field or a line; version 1 wrote the server's texts raw and is read
// as it was.
constexpr const char* kHeader = "krav-sync 2";
constexpr const char* kHeaderV1 = "krav-sync 1";

std::vector<std::string> Tabs(const std::string& line) {
  std::vector<std::string> parts;
  SplitByChar(line, parts, '\t');
  return parts;
}

}  // namespace

std::string StateFile(const std::string& dataDir) { return shell::SyncStateFile(dataDir); }
std::string EditsFile(const std::string& dataDir) { return shell::SyncEditsFile(dataDir); }
std::string PassLockFile(const std::string& dataDir) { return dataDir + "sync.lock"; }

std::string EncodeLine(const std::string& line) { return EncodeField(line); }
std::string DecodeLine(const std::string& field) { return DecodeField(field); }

namespace {

// An entry of a state line, or why it is none. The server's texts are
// checked as when they came: a state edited or damaged by anyone fails the
// pass before any request.
bool ReadEntry(const std::vector<std::string>& f, bool encoded, SyncEntry& e) {
  // Version 1 lines have five fields and no text; version 2 adds the text as a sixth. In version 1
  // the UID, href and ETag are taken raw, while the record is decoded in both.
  if (f.size() != (encoded ? 6u : 5u)) return false;
  auto field = [&](std::size_t i) { return encoded ? DecodeLine(f[i]) : f[i]; };
  e = SyncEntry();
  e.uid = field(0);
  e.href = field(1);
  e.etag = field(2);
  e.record = DecodeLine(f[4]);
  if (encoded) e.text = DecodeLine(f[5]);
  // Each letter sets one flag; '-' is passed over wherever it stands, and any other character
  // makes the line damaged.
  for (const char flag : f[3]) {
    if (flag == 'F') e.foreign = true;
    else if (flag == 'O') e.outdated = true;
    else if (flag == 'U') e.unsendable = true;
    else if (flag == 'P') e.pending = true;
    else if (flag == 'M') e.unmatched = true;
    else if (flag == 'L') e.localOnly = true;
    else if (flag != '-') return false;
  }
  // An entry for which offServer() holds must carry no UID, href or ETag at all. Otherwise the
  // ETag may be empty only when pending or foreign, the UID only when foreign, and the href must
  // be keepable and start with a slash.
  if (e.offServer()) return e.uid.empty() && e.href.empty() && e.etag.empty();
  const bool etagOk = e.etag.empty() ? e.pending || e.foreign : IsKeepableToken(e.etag);
  const bool uidOk = e.uid.empty() ? e.foreign : IsKeepableToken(e.uid);
  return uidOk && etagOk && IsKeepableToken(e.href) && e.href[0] == '/';
}

}  // namespace

bool LoadState(const std::string& dataDir, SyncState& state, std::string& error) {
  state = SyncState();
  Lines lines;
  const std::string file = "файл " + Cp1251ToUtf8(StateFile(dataDir));
  const std::string damaged = file + " повреждён в строке ";
  if (!LoadLinesForUpdate(StateFile(dataDir), lines)) {
    error = file + " не читается";
    return false;
  }
  // A file with no lines is a fresh state with no address, token or entries.
  if (lines.empty()) return true;
  const std::vector<std::string> head = Tabs(lines[0]);
  const bool encoded = !head.empty() && head[0] == kHeader;
  if (head.size() < 2 || head.size() > 3 || (!encoded && head[0] != kHeaderV1)) {
    error = file + " — не файл состояния синхронизации";
    return false;
  }
  state.url = encoded ? DecodeLine(head[1]) : head[1];
  if (head.size() == 3) state.token = encoded ? DecodeLine(head[2]) : head[2];
  if (!state.token.empty() && !IsKeepableToken(state.token)) {
    error = damaged + "1";
    return false;
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SyncEntry e;
    if (!ReadEntry(Tabs(lines[i]), encoded, e)) {
      error = damaged + std::to_string(i + 1);
      return false;
    }
    state.entries.push_back(std::move(e));
  }
  return true;
}

bool SaveState(const std::string& dataDir, const SyncState& state) {
  return SaveBytes(StateFile(dataDir), StateText(state), Flush::Now);
}

std::string StateText(const SyncState& state) {
  // Always the version 2 header, so a version 1 file takes the new form at its first save; the
  // token field is written even when empty.
  std::string bytes =
      std::string(kHeader) + "\t" + EncodeLine(state.url) + "\t" + EncodeLine(state.token) + "\r\n";
  for (const auto& e : state.entries) {
    std::string flags = "-";
    if (e.foreign) flags += "F";
    if (e.outdated) flags += "O";
    if (e.unsendable) flags += "U";
    if (e.pending) flags += "P";
    if (e.unmatched) flags += "M";
    if (e.localOnly) flags += "L";
    bytes += EncodeLine(e.uid) + "\t" + EncodeLine(e.href) + "\t" + EncodeLine(e.etag) + "\t" + flags + "\t" +
             EncodeLine(e.record) + "\t" + EncodeLine(e.text) + "\r\n";
  }
  return bytes;
}

bool NoteReplacedRecord(const std::string& dataDir, const std::string& before, const std::string& after) {
  // Nothing is noted when no state exists yet or when the record did not change.
  if (!FileExists(StateFile(dataDir)) || before == after) return true;
  return AppendLines(dataDir, EditsFile(dataDir), {SyncEditLine(before, after)});
}

bool LoadEdits(const std::string& dataDir, std::vector<Edit>& edits) {
  edits.clear();
  Lines lines;
  if (!LoadLinesForUpdate(EditsFile(dataDir), lines)) return false;
  for (const auto& l : lines) {
    const std::vector<std::string> f = Tabs(l);
    // Lines without exactly two fields are skipped rather than failing the load.
    if (f.size() == 2) edits.push_back({DecodeLine(f[0]), DecodeLine(f[1])});
  }
  return true;
}

bool DropEdits(const std::string& dataDir, std::size_t count) {
  if (count == 0) return true;
  return UpdateLines(
      dataDir, EditsFile(dataDir),
      [&](Lines& lines) {
        // Removes only the first count lines, so lines appended after them are kept; a count past
        // the end is capped at the number of lines there.
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(count, lines.size())));
        return true;
      },
      WhenEmpty::Delete);
}

}  // namespace krav::sync
