// Dated backups: made once a day before the first change, whole or not at
// all, the oldest days going past [Backup] Keep and nothing else in Backup/
// touched; a restore puts files back and can itself be undone.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backup.h"
#include "engine/store.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "shell/paths.h"
#include "support.h"

namespace krav {
namespace {

class Backups : public ::testing::Test {
 protected:
  test::TempRoot t;
  test::FixedClock clock{MakeDateTime(2026, 12, 9, 10, 0)};
  std::string dir() const { return t.dataDir(); }
  void add(const std::string& line) {
    ASSERT_TRUE(UpdateLines(dir(), t.data("mess.dat"), [&](Lines& l) {
      l.push_back(line);
      return true;
    }));
  }
  Lines backedUp(const std::string& day, const std::string& file = "mess.dat") {
    return t.read(BackupDir(dir()) + day + "/" + file);
  }
};

TEST_F(Backups, TheFirstChangeOfADayKeepsTheFilesAsTheyWere) {
  t.write(t.data("mess.dat"), {"a"});
  ForceDir(t.data("Plan"));
  t.write(t.data("Plan/nb202612.dat"), {"j"});
  add("b");
  add("c");
  EXPECT_EQ(backedUp("2026-12-09"), Lines{"a"}) << "the state before the day's first change";
  EXPECT_EQ(backedUp("2026-12-09", "Plan/nb202612.dat"), Lines{"j"});
  EXPECT_EQ(t.read(t.data("mess.dat")), (Lines{"a", "b", "c"}));

  clock.set(MakeDateTime(2026, 12, 10, 8, 0));
  add("d");
  EXPECT_EQ(backedUp("2026-12-10"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(backedUp("2026-12-09"), Lines{"a"}) << "an earlier day stays as it was";
}

TEST_F(Backups, KeepRemovesOnlyTheOldestDaysAndAKilledBackupLeavesNothingHalfMade) {
  ASSERT_TRUE(WriteIniString(shell::UserSettingsFile(dir()), "Backup", "Keep", "2"));
  t.write(t.data("mess.dat"), {"a"});
  ForceDir(BackupDir(dir()) + "notes");
  t.write(BackupDir(dir()) + "notes/mine.txt", {"keep me"});
  // A backup killed midway: only its temporary folder is there.
  ForceDir(BackupDir(dir()) + ".tmp-2026-12-09");
  t.write(BackupDir(dir()) + ".tmp-2026-12-09/mess.dat", {"half"});
  for (int day = 9; day <= 12; ++day) {
    clock.set(MakeDateTime(2026, 12, day, 9, 0));
    add(std::to_string(day));
  }
  std::vector<std::string> names;
  for (const auto& b : ListBackups(dir())) names.push_back(b.name);
  EXPECT_EQ(names, (std::vector<std::string>{"2026-12-11", "2026-12-12"}));
  EXPECT_TRUE(FileExists(BackupDir(dir()) + "notes/mine.txt"));
  EXPECT_FALSE(DirExists(BackupDir(dir()) + ".tmp-2026-12-09"));
  EXPECT_EQ(backedUp("2026-12-12"), (Lines{"a", "9", "10", "11"}));
}

TEST_F(Backups, ARestorePutsFilesBackAndCanBeUndone) {
  t.write(t.data("mess.dat"), {"a"});
  t.write(t.data("mess-del.dat"), {"trash"});
  add("b");
  ASSERT_TRUE(UpdateLines(dir(), t.data("mess.dat"), [](Lines& l) {
    l.clear();
    return true;
  }));
  std::string error;
  ASSERT_TRUE(RestoreBackup(dir(), "2026-12-09", {"mess.dat"}, error)) << error;
  EXPECT_EQ(t.read(t.data("mess.dat")), Lines{"a"});
  // The state before the restore was kept, named by the time of the restore.
  const auto days = ListBackups(dir());
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[1].name.substr(0, 11), "2026-12-09-");
  ASSERT_TRUE(RestoreBackup(dir(), days[1].name, {}, error)) << error;
  EXPECT_FALSE(FileExists(t.data("mess.dat")) && !t.read(t.data("mess.dat")).empty());
  EXPECT_FALSE(RestoreBackup(dir(), "2026-01-01", {}, error));
  EXPECT_FALSE(RestoreBackup(dir(), "2026-12-09", {"../../etc/passwd"}, error));
}

}  // namespace
}  // namespace krav
