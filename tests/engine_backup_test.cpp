// Dated backups: made once a day before the first change, whole or not at
// all, the oldest days going past [Backup] Keep and nothing else in Backup/
// touched; a restore puts files back and can itself be undone.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

namespace krav {
namespace {

// A change of two files killed the moment the first of them is put in place
// (the worst moment: the line has left one file and not reached the other)
// leaves the line in exactly one of the two once the next update has run.
TEST(Commits, AChangeOfTwoFilesKilledMidwayLeavesTheLineInExactlyOnePlace) {
  test::TempRoot t;
  ForceDir(t.data("Plan"));
  const std::string line = "the moved line";
  Lines big;
  for (int i = 0; i < 20000; ++i) big.push_back("filler line number " + std::to_string(i));
  const std::string helper = std::string(KRAV_TEST_BIN_DIR) + "/test_move_line";
  const std::string from = t.data("Plan/nb202611.dat"), to = t.data("Plan/nb202612.dat");
  auto inode = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  int cut = 0;
  for (int run = 0; run < 8; ++run) {
    Lines a = big;
    a.push_back(line);
    t.write(from, a);
    t.write(to, big);
    const ino_t fromBefore = inode(from), toBefore = inode(to);
    const pid_t child = ::fork();
    if (child == 0) {
      ::execl(helper.c_str(), helper.c_str(), t.dataDir().c_str(), "Plan/nb202611.dat", "Plan/nb202612.dat",
              line.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Killed as soon as either file is replaced.
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (inode(from) != fromBefore || inode(to) != toBefore) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        break;
      }
    }
    cut += WIFSIGNALED(status);
    // Any next update finishes what was cut short.
    ASSERT_TRUE(UpdateLines(t.dataDir(), t.data("mess.dat"), [](Lines&) { return false; }));
    const Lines f = t.read(from), g = t.read(to);
    ASSERT_EQ(std::count(f.begin(), f.end(), line) + std::count(g.begin(), g.end(), line), 1) << "run " << run;
    EXPECT_FALSE(DirExists(t.data(".krav-commit")));
  }
  EXPECT_GT(cut, 4) << "the kills landed while the helper ran";
}

}  // namespace
}  // namespace krav
