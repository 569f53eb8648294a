/*
 * Keeps dated backups of a data directory and puts them back. MakeBackup hard-links or copies
 * every data file into a dot-prefixed temporary folder under Backup/ and renames it to its final
 * name only when all files are in. EnsureDailyBackup makes the day's backup and then prunes days
 * past the kept count. ListBackups, CompareWithBackup and RestoreBackup read those folders.
 * RestoreBackup reads every chosen file first, then takes the directory lock, backs up the present
 * files under a timestamped name, and writes the chosen files in one UpdateFiles call.
 */
#include "engine/backup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>

#include "engine/store.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "shell/paths.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

// Folders under construction carry this prefix; IsBackupName never matches them because they start
// with '.', and RemoveOld deletes any that a killed run left behind.
constexpr const char* kTempPrefix = ".tmp-";

// "yyyy-mm-dd", with or without "-hhmmss" after it.
bool IsBackupName(const std::string& name) {
  // True when name[from, from + n) are all ASCII digits; false if the name ends first.
  auto digits = [&](std::size_t from, std::size_t n) {
    for (std::size_t i = from; i < from + n; ++i)
      if (i >= name.size() || name[i] < '0' || name[i] > '9') return false;
    return true;
  };
  const bool day =
      name.size() >= 10 && digits(0, 4) && name[4] == '-' && digits(5, 2) && name[7] == '-' && digits(8, 2);
  // Only lengths 10 and 17 pass: "2026-12-13" and "2026-12-13-101500" do, "2026-12-13x" does not.
  return day && (name.size() == 10 || (name.size() == 17 && name[10] == '-' && digits(11, 6)));
}

std::string DayName(DayNumber day) {
  const Ymd d = DayToYmd(day);
  char buf[16];
  // Zero padding makes string order match date order, which the sorted Names and RemoveOld's
  // string comparison rely on.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::vector<std::string> Names(const std::string& fsDir) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing or unreadable directory leaves the list empty; sorting puts backup days oldest
  // first.
  for (const auto& e : fs::directory_iterator(fsDir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The data files copied into `to` (a folder under the data directory): hard
// links, else copies. False when one could not be made.
bool CopyInto(const std::string& dataDir, const std::string& to) {
  std::error_code ec;
  for (const std::string& name : DataFiles(dataDir)) {
    const fs::path from = FsPath(dataDir + name), into = FsPath(to + name);
    fs::create_directories(into.parent_path(), ec);
    // A hard link shares the file with the live one; when linking fails for any reason, the file
    // is copied instead, overwriting what is there.
    if (::link(from.c_str(), into.c_str()) == 0) continue;
    if (!fs::copy_file(from, into, fs::copy_options::overwrite_existing, ec)) return false;
  }
  return true;
}

// Builds a backup under a temporary name and renames it `name` when whole.
bool MakeBackup(const std::string& dataDir, const std::string& name) {
  const std::string dir = BackupDir(dataDir);
  ForceDir(dir);
  const std::string temp = dir + kTempPrefix + name + "/";
  std::error_code ec;
  // Leftovers of an earlier attempt under the same temporary name are cleared so their files do
  // not mix into this backup.
  fs::remove_all(FsPath(temp), ec);
  // The trailing slash is stripped for rename; the rename fails if the final name already exists
  // as a non-empty folder, and the half-built folder is then removed.
  if (!CopyInto(dataDir, temp) ||
      ::rename(FsPath(temp.substr(0, temp.size() - 1)).c_str(), FsPath(dir + name).c_str()) != 0) {
    fs::remove_all(FsPath(temp), ec);
    return false;
  }
  return true;
}

// The oldest days past the number kept go; other names stay.
void RemoveOld(const std::string& dataDir) {
  const int keep = BackupDaysKept(dataDir);
  std::vector<std::string> days;
  std::error_code ec;
  for (const std::string& name : Names(FsPath(BackupDir(dataDir)))) {
    if (name.rfind(kTempPrefix, 0) == 0) fs::remove_all(FsPath(BackupDir(dataDir) + name), ec);  // a killed one
    // After sorting, a day's plain and timestamped names are adjacent, so comparing with the last
    // day collected is enough to list each day once.
    if (IsBackupName(name) && (days.empty() || days.back() != name.substr(0, 10)))
      days.push_back(name.substr(0, 10));
  }
  // Temporary folders are removed above even when no day needs pruning.
  if (static_cast<int>(days.size()) <= keep) return;
  // With keep 14 and 20 days, oldestKept is days[6], so the six oldest days go, including any
  // timestamped names of those days.
  const std::string oldestKept = days[days.size() - static_cast<std::size_t>(keep)];
  for (const std::string& name : Names(FsPath(BackupDir(dataDir))))
    if (IsBackupName(name) && name.substr(0, 10) < oldestKept)
      fs::remove_all(FsPath(BackupDir(dataDir) + name), ec);
}

}  // namespace

std::string BackupDir(const std::string& dataDir) { return dataDir + "Backup/"; }

std::vector<std::string> DataFiles(const std::string& dataDir) {
  std::vector<std::string> files;
  for (const std::string& name : {shell::StoreFile(""), shell::TrashFile(""), shell::UserSettingsFile(""),
                                  shell::AccountsFile(""), shell::OperationsFile(""), shell::CurrenciesFile(""),
                                  shell::RatesFile(""), shell::SyncStateFile(""), shell::SyncEditsFile("")})
    if (FileExists(dataDir + name)) files.push_back(name);
  // Journal files are those named "nb…dat" in the journal folder, listed with the journal folder
  // prefix so they stay relative to dataDir.
  for (const std::string& name : Names(FsPath(shell::JournalDir(dataDir))))
    if (name.size() > 4 && name.rfind("nb", 0) == 0 && name.compare(name.size() - 4, 4, ".dat") == 0)
      files.push_back(shell::JournalDir("") + name);
  return files;
}

bool EnsureDailyBackup(const std::string& dataDir, DayNumber today) {
  const std::string name = DayName(today);
  // An existing folder for today means the day's backup is already made, so only the first change
  // of a day copies anything.
  if (DirExists(BackupDir(dataDir) + name)) return true;
  if (DataFiles(dataDir).empty()) return true;  // nothing to keep yet
  const bool made = MakeBackup(dataDir, name);
  // Pruning runs even when making the backup failed.
  RemoveOld(dataDir);
  return made;
}

std::vector<BackupDay> ListBackups(const std::string& dataDir) {
  std::vector<BackupDay> days;
  for (const std::string& name : Names(FsPath(BackupDir(dataDir)))) {
    if (!IsBackupName(name)) continue;
    BackupDay day{name, {}};
    const std::string root = BackupDir(dataDir) + name + "/";
    std::error_code ec;
    // Errors go to ec instead of throwing; names come out relative to the backup folder, journal
    // subfolder included.
    for (auto it = fs::recursive_directory_iterator(FsPath(root), ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file(ec))
        day.files.push_back({fs::relative(it->path(), FsPath(root), ec).string(), it->file_size(ec)});
    std::sort(day.files.begin(), day.files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    days.push_back(std::move(day));
  }
  return days;
}

int BackupDaysKept(const std::string& dataDir) {
  const int keep = TextToInt(ReadIniString(shell::UserSettingsFile(dataDir), "Backup", "Keep", ""));
  // Any setting not above zero falls back to kDefaultBackupDays.
  return keep > 0 ? keep : kDefaultBackupDays;
}

bool SetBackupDaysKept(const std::string& dataDir, int days) {
  // Counts of zero or less are refused without writing anything.
  return days > 0 && WriteIniString(shell::UserSettingsFile(dataDir), "Backup", "Keep", std::to_string(days));
}

std::vector<FileDifference> CompareWithBackup(const std::string& dataDir, const std::string& name) {
  const std::string from = BackupDir(dataDir) + name + "/";
  std::vector<std::string> names;
  // The files compared are those of the backup plus any data files that exist only now.
  for (const auto& day : ListBackups(dataDir))
    if (day.name == name)
      for (const auto& f : day.files) names.push_back(f.name);
  for (const auto& f : DataFiles(dataDir))
    if (std::find(names.begin(), names.end(), f) == names.end()) names.push_back(f);
  std::vector<FileDifference> out;
  for (const auto& file : names) {
    Lines then, now;
    (void)LoadLines(from + file, then);
    (void)LoadLines(dataDir + file, now);
    // Lines are counted as multisets: now {a, a, b} against then {a, c} gives a:+1, b:+1, c:-1, so
    // added 2 and removed 1.
    std::map<std::string, int> count;  // now minus then, per line
    for (const auto& l : now) ++count[l];
    for (const auto& l : then) --count[l];
    FileDifference d{file, 0, 0};
    for (const auto& [line, n] : count) (n > 0 ? d.added : d.removed) += std::abs(n);
    if (d.added || d.removed) out.push_back(d);
  }
  return out;
}

bool RestoreBackup(const std::string& dataDir, const std::string& name, const std::vector<std::string>& files,
                   std::string& error) {
  if (!IsBackupName(name) || !DirExists(BackupDir(dataDir) + name)) {
    error = Ru("Резервной копии ") + name + Ru(" нет");
    return false;
  }
  const std::string from = BackupDir(dataDir) + name + "/";
  std::vector<std::string> chosen = files;
  // An empty request means every file the backup holds.
  if (chosen.empty())
    for (const auto& day : ListBackups(dataDir))
      if (day.name == name)
        for (const auto& f : day.files) chosen.push_back(f.name);
  std::vector<FileToUpdate> paths;
  std::vector<Lines> kept(chosen.size());
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    // Every file is loaded before anything is locked or written; a name containing ".." is refused
    // like a missing file.
    if (chosen[i].find("..") != std::string::npos || !LoadLines(from + chosen[i], kept[i])) {
      error = Ru("В резервной копии ") + name + Ru(" нет файла ") + chosen[i];
      return false;
    }
    paths.push_back({dataDir + chosen[i]});
  }
  DataDirLock lock(dataDir);
  if (!lock.held()) {
    error = Ru("Папка данных занята другой программой");
    return false;
  }
  // The state now, so that the restore can itself be undone: named by the
  // time of day, a second on when that name is taken.
  std::string undo;
  // The first pass always forms a name; if "…-101500" is already taken, the next pass tries
  // "…-101501".
  for (std::time_t now = std::time(nullptr); undo.empty() || DirExists(BackupDir(dataDir) + undo); ++now) {
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[8];
    std::strftime(stamp, sizeof stamp, "%H%M%S", &tm);
    undo = DayName(Today()) + "-" + stamp;
  }
  // With no data files there is nothing to preserve, so the undo backup is skipped.
  if (!DataFiles(dataDir).empty() && !MakeBackup(dataDir, undo)) {
    error = Ru("Не удалось сохранить резервную копию нынешних файлов: ничего не восстановлено");
    return false;
  }
  std::string failed;
  // The chosen files are replaced with the backup's lines in one update; failed names the file
  // that could not be written.
  if (!UpdateFiles(
          dataDir, paths,
          [&](std::vector<Lines>& now) {
            now = kept;
            return true;
          },
          &failed)) {
    error = Ru("Файл ") + failed + Ru(" не записан: ничего не восстановлено");
    return false;
  }
  return true;
}

}  // namespace krav
