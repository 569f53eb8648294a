#include "engine/store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/backup.h"

#include "platform/files.h"

#include "engine/dates.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "shell/paths.h"

namespace krav {

DataDirLock::DataDirLock(const std::string& dataDir) : lock_(shell::DataLockFile(dataDir)) {}

std::string JournalFileName(std::string_view dateText) {
  const Reading<DayNumber> day = ReadDay(dateText);
  if (!day) return {};
  const std::string norm = DateToText(static_cast<double>(*day));
  return shell::JournalRelPath(norm.substr(6, 4), norm.substr(3, 2));
}

std::string TrashLine(std::string_view line) {
  const DateTime now = Now();
  std::string out = DateToText(now) + " " + TimeToText(now);
  out += kSep4;
  out += line;
  return out;
}

std::string OneTimeReminder(std::string_view date, std::string_view time, std::string_view text) {
  std::string r = "3";
  r += kSep3;
  r += "1";
  r += kSep2;
  r += date;
  r += kSep1;
  r += kSep1;
  r += "22";
  r += kSep2;
  r += time;
  r += kSep3;
  r += text;
  return r;
}

std::string SnoozeRecordText(std::string text) {
  constexpr std::size_t kRepeatHeaderLength = 37;
  static const std::string kRepeatHeader = Ru("Повтор сообщения от");
  if (text.compare(0, kRepeatHeader.size(), kRepeatHeader) == 0)
    text = text.size() > kRepeatHeaderLength ? text.substr(kRepeatHeaderLength) : std::string();
  return RecordSafeText(std::move(text));
}

std::string RecordSafeText(std::string text) {
  std::erase_if(text, [](char c) { return (c >= kSep1 && c <= kSep4) || c == '\r' || c == '\n' || c == '\0'; });
  return text;
}

void AddToTrash(Lines& trash, const Lines& deleted) {
  for (const auto& line : deleted) {
    trash.push_back(TrashLine(line));
    if (trash.size() > kTrashCapacity) trash.erase(trash.begin());
  }
}

namespace {

// Writes a file's lines, or deletes the file when it is to go once empty.
bool Put(const std::string& path, const Lines& lines, WhenEmpty whenEmpty) {
  if (lines.empty() && whenEmpty == WhenEmpty::Delete) return RemoveFile(path) || !FileExists(path);
  return SaveLines(path, lines);
}

// A commit of several files: each new text is written ahead into the commit
// folder, then the list of what goes where ("intent") is saved in one step,
// then the files are renamed into place and the folder removed. Killed before
// the list is saved, nothing was changed; killed after, FinishCommit puts the
// rest in place before the next update.
std::string CommitFolder(const std::string& dataDir) { return dataDir + ".krav-commit/"; }

struct Staged {
  std::string path;
  const Lines* lines;
  bool remove;
};

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(FsPath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Renames a file into its place stand only where no link is written through.
bool NoLinks(const std::vector<FileToUpdate>& paths, const std::vector<std::size_t>& changed) {
  return std::none_of(changed.begin(), changed.end(), [&](std::size_t i) { return IsLink(paths[i].path); });
}

// Puts in place what the saved list names; true once nothing is left to do.
bool ApplyIntent(const std::string& folder, const Lines& intent) {
  bool ok = true;
  for (const std::string& entry : intent) {
    const std::string what = GetField(entry, '\t', 1), path = DecodeField(GetField(entry, '\t', 2));
    if (what == "-") {
      ok = (RemoveFile(path) || !FileExists(path)) && ok;
    } else if (FileExists(folder + what)) {
      ForceDir(path.substr(0, path.rfind('/') + 1));
      ok = ::rename(FsPath(folder + what).c_str(), FsPath(path).c_str()) == 0 && ok;
    }
  }
  return ok;
}

void RemoveFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::remove_all(FsPath(folder), ec);
}

bool FinishCommit(const std::string& dataDir) {
  const std::string folder = CommitFolder(dataDir);
  if (!DirExists(folder)) return true;
  Lines intent;
  if (FileExists(folder + "intent")) {
    if (!LoadLines(folder + "intent", intent) || !ApplyIntent(folder, intent)) return false;
    (void)FlushFileSystem(dataDir);
  }
  RemoveFolder(folder);
  return true;
}

bool Commit(const std::string& dataDir, const std::vector<Staged>& staged, std::string& failed) {
  const std::string folder = CommitFolder(dataDir);
  RemoveFolder(folder);
  ForceDir(folder);
  Lines intent;
  for (std::size_t k = 0; k < staged.size(); ++k) {
    const std::string name = std::to_string(k);
    if (!staged[k].remove && !SaveLines(folder + name, *staged[k].lines, Flush::Later)) {
      failed = staged[k].path;
      RemoveFolder(folder);
      return false;
    }
    // The new text keeps the mode of the file it replaces.
    struct stat st {};
    if (!staged[k].remove && ::stat(FsPath(staged[k].path).c_str(), &st) == 0)
      (void)::chmod(FsPath(folder + name).c_str(), st.st_mode & 07777);
    intent.push_back((staged[k].remove ? std::string("-") : name) + "\t" + EncodeField(staged[k].path));
  }
  // The texts on the disk before the list that commits them.
  if (!FlushFileSystem(folder) || !SaveLines(folder + "intent", intent)) {
    failed = folder + "intent";
    RemoveFolder(folder);
    return false;
  }
  if (!ApplyIntent(folder, intent)) {
    failed = staged.front().path;  // the list stays: the next update finishes the commit
    return false;
  }
  (void)FlushFileSystem(dataDir);
  RemoveFolder(folder);
  return true;
}

}  // namespace

bool UpdateLines(const std::string& dataDir, const std::string& path, const std::function<bool(Lines&)>& change,
                 WhenEmpty whenEmpty) {
  return UpdateFiles(dataDir, {{path, whenEmpty}}, [&](std::vector<Lines>& files) { return change(files[0]); });
}

bool UpdateFiles(const std::string& dataDir, const std::vector<FileToUpdate>& paths,
                 const std::function<bool(std::vector<Lines>&)>& change, std::string* failedPath) {
  auto fail = [&](const std::string& path) {
    if (failedPath) *failedPath = path;
    return false;
  };
  DataDirLock lock(dataDir);
  if (!lock.held()) return fail(shell::DataLockFile(dataDir));
  // A commit of several files that a kill cut short is finished first.
  if (!FinishCommit(dataDir)) return fail(CommitFolder(dataDir));
  // The first change of a day keeps the files as they were. A backup that
  // cannot be made does not stop the change; the next change tries again.
  (void)EnsureDailyBackup(dataDir, Today());
  std::vector<Lines> before(paths.size());
  std::vector<char> existed(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    existed[i] = FileExists(paths[i].path);
    if (!LoadLinesForUpdate(paths[i].path, before[i])) return fail(paths[i].path);
  }
  std::vector<Lines> files = before;
  if (!change(files)) return true;
  // A file is written when it changed, or when it is missing and is to be
  // kept even empty.
  auto unchanged = [&](std::size_t i) {
    return files[i] == before[i] && (existed[i] || (files[i].empty() && paths[i].whenEmpty == WhenEmpty::Delete));
  };
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (!unchanged(i)) changed.push_back(i);
  // Several files: written ahead and put in place by one commit that a kill
  // cannot leave half done (the next update finishes it).
  if (changed.size() > 1 && NoLinks(paths, changed)) {
    std::vector<Staged> staged;
    for (const std::size_t i : changed)
      staged.push_back({paths[i].path, &files[i], files[i].empty() && paths[i].whenEmpty == WhenEmpty::Delete});
    std::string failed;
    return Commit(dataDir, staged, failed) || fail(failed);
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (unchanged(i)) continue;
    if (Put(paths[i].path, files[i], paths[i].whenEmpty)) continue;
    // Put back what was saved, newest first.
    for (std::size_t k = i; k-- > 0;) {
      if (unchanged(k)) continue;
      if (existed[k]) (void)SaveLines(paths[k].path, before[k]);
      else RemoveFile(paths[k].path);
    }
    return fail(paths[i].path);
  }
  return true;
}

std::string SyncEditLine(const std::string& before, const std::string& after) {
  return EncodeField(before) + "\t" + EncodeField(after);
}

bool AppendToTrash(const std::string& line, const std::string& root, const std::string& user) {
  const std::string dir = shell::DataDir(root, user);
  return UpdateLines(dir, shell::TrashFile(dir), [&](Lines& trash) {
    AddToTrash(trash, {line});
    return true;
  });
}

bool AppendLines(const std::string& dataDir, const std::string& path, const Lines& lines) {
  return UpdateLines(dataDir, path, [&](Lines& all) {
    all.insert(all.end(), lines.begin(), lines.end());
    return true;
  });
}

}  // namespace krav
