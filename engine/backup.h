// Dated backups of a user's data directory: before the first change of a day,
// whichever program makes it, the data files as they were go into
// "Backup/yyyy-mm-dd/" (hard links: every save puts a new file in place, so
// the old one stays as it was). A backup is built under a temporary name and
// renamed when whole, so a kill leaves a whole backup or none. [Backup] Keep
// (14 by default) says how many days stay; nothing in "Backup/" whose name is
// not such a day is ever removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dates.h"

namespace krav {

std::string BackupDir(const std::string& dataDir);  // dataDir + "Backup/"
constexpr int kDefaultBackupDays = 14;

// The data files of a directory, relative to it: the store, the trash, the
// journals, the accounting lists, the rates, the settings file and the
// synchronisation's state.
std::vector<std::string> DataFiles(const std::string& dataDir);

// Makes the backup of `today` unless there is one, then removes the oldest
// days past [Backup] Keep. Called under the data directory's lock. False
// when it could not be made (nothing half made is left behind).
bool EnsureDailyBackup(const std::string& dataDir, DayNumber today);

struct BackupFile {
  std::string name;  // relative to the data directory
  std::uint64_t size = 0;
};
struct BackupDay {
  std::string name;  // "yyyy-mm-dd", or "yyyy-mm-dd-hhmmss" for one made before a restore
  std::vector<BackupFile> files;
};
// The backups kept, oldest first.
std::vector<BackupDay> ListBackups(const std::string& dataDir);

// What differs between a backup and the files now, per file of the backup
// or of now: lines there now that the backup lacks (added since) and lines
// the backup has that are gone now (removed since), each counted as often as
// it stands.
struct FileDifference {
  std::string name;  // relative to the data directory
  int added = 0, removed = 0;
};
std::vector<FileDifference> CompareWithBackup(const std::string& dataDir, const std::string& name);

// [Backup] Keep of the user's settings, and writing it.
int BackupDaysKept(const std::string& dataDir);
bool SetBackupDaysKept(const std::string& dataDir, int days);

// Puts the files of a backup (all of them when `files` is empty) back in one
// locked update, after a backup of the state now (so that a restore can
// itself be undone). False, with error (cp1251), when the backup or a file of
// it does not exist or a file could not be written; nothing is changed then.
bool RestoreBackup(const std::string& dataDir, const std::string& name, const std::vector<std::string>& files,
                   std::string& error);

}  // namespace krav
