// The command-line tool, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "engine/dates.h"
#include "engine/record.h"
#include "engine/store.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "support.h"

namespace krav {
namespace {

// The result of one shell command run by the tests in this file.
struct ToolRun {
  // Stays -1 when popen fails or when the child did not end by exit (for example it was killed by
  // a signal), so a test expecting 0, 1, 2 or 3 then fails.
  int status = -1;
  std::string out;
};

// A command line run through the shell: its status and standard output.
ToolRun RunCommand(const std::string& cmd) {
  ToolRun r;
  // popen hands the string to the shell, so callers may use redirections such as "2>&1", "exec"
  // and single quotes inside `cmd`.
  FILE* p = ::popen(cmd.c_str(), "r");
  // A failed popen leaves status -1 and empty output.
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // Reading to end of file first keeps the child from blocking on a full pipe; pclose then waits
  // for it and returns its wait status.
  const int st = ::pclose(p);
  // Only a normal exit gives a status, 0 to 255; any other ending counts as -1.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Runs the built messctl with the given arguments and throws away its standard error, so `out`
// holds standard output only. The arguments are pasted in unquoted, so the shell splits them into
// words: a phrase such as "через 3 дня в 10:00 забрать очки" reaches the tool as separate
// arguments.
ToolRun Messctl(const std::string& args) {
  return RunCommand(std::string(KRAV_BUILD_DIR) + "/tools/messctl " + args + " 2>/dev/null");
}

// Each test gets a fresh root for the user Иван with three records, one month of journal holding
// one operation, and an ini naming Иван as the active user.
class MessctlTool : public ::testing::Test {
 protected:
  // t.root() ends with a slash: the tests append names such as "krav2000.ini" or "typo" straight
  // to it, and t.data() gives paths in the user's data folder.
  test::TempRoot t{Ru("Иван")};
  void SetUp() override {
    // Зарядка repeats at 09:00 (it is listed on both 08.12 and 09.12). Весь день falls on
    // 08.12.2026 with no time. Прошло lies on 01.12.2026, before every range asked for below.
    t.write(t.data("mess.dat"), {test::Record("3", "2", "11|01.12.2026|00:00", "22|09:00", Ru("Зарядка")),
                                 test::Record("3", "1|08.12.2026", "", "21", Ru("Весь день")),
                                 test::Record("3", "1|01.12.2026", "", "21", Ru("Прошло"))});
    // The Plan folder must exist before its journal can be written.
    ForceDir(t.data("Plan"));
    // A month journal is named nb plus year and month. Its one operation is on 08.12.2026 at
    // 08:30, and its amount 1234.5 is printed as "1 234.50".
    t.write(t.data("Plan/nb202612.dat"),
            {test::Join({"2", "08.12.2026", "08:30", Ru("Хлеб"), "op", "", "1234.5"}, kSep3)});
    // collect falls back to [Users] Active when --user is not given (ReadableListingSortedInUtf8).
    EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Users", "Active", Ru("Иван")));
  }
};

TEST_F(MessctlTool, RawPrintsTheCollectedLines) {
  // With --from alone the range is that one day: Зарядка on 09.12 is not listed.
  const ToolRun r = Messctl("collect --root " + t.root() + " --user Иван --from 08.12.2026 --raw");
  EXPECT_EQ(r.status, 0);
  const std::string journal = t.data("Plan/nb202612.dat");
  // Each raw line joins four fields with kSep4. The first is the kind and "date time" joined by
  // kSep3. The second is the text, with kSep1 and the formatted amount added for an operation. The
  // third is a 0/1 column, here 1 only for the record without a time. The fourth is the file the
  // item came from. The record without a time keeps a trailing blank after its date.
  const std::string expected =
      test::Join({test::Join({"2", "08.12.2026 08:30"}, kSep3), Ru("Хлеб") + kSep1 + "1 234.50", "0", journal},
                 kSep4) +
      "\n" +
      test::Join({test::Join({"3", "08.12.2026 "}, kSep3), Ru("Весь день"), "1", t.data("mess.dat")}, kSep4) +
      "\n" +
      test::Join({test::Join({"3", "08.12.2026 09:00"}, kSep3), Ru("Зарядка"), "0", t.data("mess.dat")}, kSep4) +
      "\n";
  // The comparison is exact, so order, separators and the final newline all count.
  EXPECT_EQ(r.out, expected);
}

// "add": the quick entry's reader from the command line; a phrase that does
// not read whole is refused and nothing is written.
TEST_F(MessctlTool, AddSavesWhatAQuickEntryPhraseSays) {
  // `where` ends with a blank so that the phrase can be appended directly.
  const std::string where = "add --root " + t.root() + " --user Иван ";
  // A dry run prints the reading of the phrase but the store keeps its three lines. Only the time
  // and the text are matched, because the date is counted from the day the test runs.
  const ToolRun dry = Messctl(where + "--dry-run через 3 дня в 10:00 забрать очки");
  EXPECT_EQ(dry.status, 0);
  EXPECT_NE(dry.out.find(", 10:00: забрать очки\n"), std::string::npos) << dry.out;
  EXPECT_EQ(t.read(t.data("mess.dat")).size(), 3u);
  // "Every weekday" becomes five records, reported as "записано: 5" and appended after the three
  // from SetUp. So indices 3 to 7 hold them, Monday's first and Friday's last.
  const ToolRun five = Messctl(where + "каждый будний день в 7:00 зарядка");
  EXPECT_EQ(five.status, 0);
  EXPECT_NE(five.out.find("записано: 5"), std::string::npos) << five.out;
  const Lines store = t.read(t.data("mess.dat"));
  ASSERT_EQ(store.size(), 8u);
  EXPECT_NE(store[3].find(Ru("понедельникам")), std::string::npos);
  EXPECT_NE(store[7].find(Ru("пятницам")), std::string::npos);
  // A phrase that is not read whole, and a date in the year 3000, give status 1. No phrase at all
  // gives 2. The store stays at eight lines after all three.
  EXPECT_EQ(Messctl(where + "позвонить маме завтра").status, 1);
  EXPECT_EQ(Messctl(where + "01.01.3000 конец").status, 1);
  EXPECT_EQ(Messctl("add --root " + t.root() + " --user Иван").status, 2);
  EXPECT_EQ(t.read(t.data("mess.dat")).size(), 8u);
}

// "search": the records by their next occurrence, the journal by its date.
TEST_F(MessctlTool, SearchListsWhatHoldsTheText) {
  const std::string where = "search --root " + t.root() + " --user Иван ";
  // The match ignores case ("ХЛЕБ" finds "Хлеб"). A line is the moment, a tab, the kind in words,
  // a tab and the text.
  const ToolRun r = Messctl(where + "ХЛЕБ");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "08.12.2026 08:30\tоперация\tХлеб\n");
  // A record with no occurrence left is shown with "—" in place of its date.
  const ToolRun passed = Messctl(where + "прошло");
  EXPECT_EQ(passed.out, "—\tнапоминание\tПрошло\n");
  // No match prints nothing.
  EXPECT_EQ(Messctl(where + "нет такого").out, "");
  // A search without text is an argument error.
  EXPECT_EQ(Messctl("search --root " + t.root() + " --user Иван").status, 2);
  ::chmod(t.data("Plan/nb202612.dat").c_str(), 0);
  // Permission bits do not stop root, so the unreadable-journal case is checked only for other
  // users.
  if (::geteuid() != 0) {
    // A journal that cannot be read fails the search with 1 instead of being skipped.
    EXPECT_EQ(Messctl(where + "хлеб").status, 1);
  }
  ::chmod(t.data("Plan/nb202612.dat").c_str(), 0644);
  // A folder where the journal file should be is also a read failure.
  RemoveFile(t.data("Plan/nb202612.dat"));
  ForceDir(t.data("Plan/nb202612.dat"));
  EXPECT_EQ(Messctl(where + "хлеб").status, 1);
}

TEST_F(MessctlTool, ReadableListingSortedInUtf8) {
  // The user comes from [Users] Active; --no-journal leaves out the operation.
  const ToolRun r = Messctl("collect --root " + t.root() + " --from 08.12.2026 --to 09.12.2026");
  EXPECT_EQ(r.status, 0);
  // Each line is the date, two blanks, the time or "При загрузке" for the record without one, two
  // blanks, the kind and text, and for an operation two blanks and the amount. --to is inclusive,
  // so 09.12 is listed.
  EXPECT_EQ(r.out,
            "08.12.2026  При загрузке  напоминание: Весь день\n"
            "08.12.2026  08:30  операция: Хлеб  1 234.50\n"
            "08.12.2026  09:00  напоминание: Зарядка\n"
            "09.12.2026  09:00  напоминание: Зарядка\n");
  // With --no-journal the operation is left out of the output.
  EXPECT_EQ(Messctl("collect --root " + t.root() + " --from 08.12.2026 --no-journal").out.find("Хлеб"),
            std::string::npos);
}

// Within a day the listing goes by time as the texts sort: an interval's
// times fall among the stored ones, and a time written otherwise ("9:05")
// goes where its text falls, after "20:00".
TEST_F(MessctlTool, ListingOrdersIntervalsAndOddTimesAsTheirTexts) {
  // Adds a record that the expected output shows at both 08:00 and 20:00 on 08.12.
  Lines store = t.read(t.data("mess.dat"));
  store.push_back(test::Record("3", "6|0|12|0", "11|08.12.2026|08:00", "", Ru("Дважды")));
  t.write(t.data("mess.dat"), store);
  // The journal now holds a diary entry whose time is written "9:05", as well as the operation.
  t.write(t.data("Plan/nb202612.dat"),
          {test::Join({"1", "08.12.2026", "9:05", Ru("Заметка")}, kSep3),
           test::Join({"2", "08.12.2026", "08:30", Ru("Хлеб"), "op", "", "1234.5"}, kSep3)});
  // The order is by time text: "08:00" < "08:30" < "09:00" < "20:00" < "9:05", because '9' sorts
  // after '2'. The line without a time comes first.
  const ToolRun r = Messctl("collect --root " + t.root() + " --from 08.12.2026");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "08.12.2026  При загрузке  напоминание: Весь день\n"
            "08.12.2026  08:00  напоминание: Дважды\n"
            "08.12.2026  08:30  операция: Хлеб  1 234.50\n"
            "08.12.2026  09:00  напоминание: Зарядка\n"
            "08.12.2026  20:00  напоминание: Дважды\n"
            "08.12.2026  9:05  запись дневника: Заметка\n");
}

// A plain collect must never shrink the store.
TEST_F(MessctlTool, AutodelOnlyWhenAsked) {
  Messctl("collect --root " + t.root() + " --from 08.12.2026");
  EXPECT_EQ(t.read(t.data("mess.dat")).size(), 3u);
  // --autodel drops one record, 3 lines to 2. Прошло is the one whose search result shows no next
  // occurrence.
  Messctl("collect --root " + t.root() + " --from 08.12.2026 --autodel");
  EXPECT_EQ(t.read(t.data("mess.dat")).size(), 2u);
}

TEST_F(MessctlTool, BadArgumentsExitWithTwo) {
  // Each entry must end with 2. The entries are: no command, an unknown command, collect without a
  // root, 31 February, a date without two-digit day and month, an unknown option, --to before
  // --from, and --root without a value.
  for (const char* bad : {"", "frobnicate", "collect", "collect --root /tmp --from 31.02.2026",
                          "collect --root /tmp --from 1.1.2026", "collect --root /tmp --bogus",
                          "collect --root /tmp --from 02.01.2026 --to 01.01.2026", "collect --root"})
    EXPECT_EQ(Messctl(bad).status, 2) << bad;
  // --help succeeds and names every collect option.
  const ToolRun help = Messctl("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--root", "--user", "--from", "--to", "--no-journal", "--autodel", "--raw"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST_F(MessctlTool, AMissingRootOrUserIsAnErrorAndCreatesNothing) {
  // The misspelled root is t.root() + "typo", a folder that does not exist.
  const std::string missingRoot = t.root() + "typo";
  for (const std::string& args :
       {"collect --root " + missingRoot,
        "balances --root " + missingRoot + " --user Иван --from 01.12.2026 --to 08.12.2026",
        "report --root " + missingRoot + " --user Иван --from 01.12.2026 --to 08.12.2026",
        "collect --root " + t.root() + " --user Пётр",
        "balances --root " + t.root() + " --user Пётр --from 01.12.2026 --to 08.12.2026",
        "report --root " + t.root() + " --user Пётр --from 01.12.2026 --to 08.12.2026"}) {
    // Each command, whether the root is missing or the user Пётр is unknown, gives 2 and prints
    // nothing on standard output.
    const ToolRun r = Messctl(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
  }
  // None of the commands may create the root, the user's folder or the report file Temp/buh.htm.
  EXPECT_FALSE(DirExists(missingRoot));
  EXPECT_FALSE(DirExists(t.root() + "Users/" + Ru("Пётр")));
  EXPECT_FALSE(FileExists(t.root() + "Temp/buh.htm"));
}

// Without --root, messctl works on the folder it stands in, as mess does.
TEST_F(MessctlTool, TheRootIsTheProgramsFolderByDefault) {
  // A copy of the tool placed inside the root, so that its own folder is the root.
  const std::string copy = t.root() + "messctl";
  std::filesystem::copy_file(std::string(KRAV_BUILD_DIR) + "/tools/messctl", copy);
  // 2>&1 folds any error message into `out`, so such a message would also break the equality with
  // the --root run below.
  const ToolRun r = RunCommand(copy + " collect --user Иван --from 08.12.2026 2>&1");
  const std::string& out = r.out;
  EXPECT_EQ(r.status, 0) << out;
  EXPECT_EQ(out, Messctl("collect --root " + t.root() + " --user Иван --from 08.12.2026").out);
  EXPECT_NE(out.find("Весь день"), std::string::npos) << out;
}

// messctl hands the report, the iCalendar exchange and the synchronisation
// to messctl-full beside it, with the same arguments and folder.
TEST_F(MessctlTool, TheCommandsOfMessctlFullRunThroughItsSibling) {
  // The copy stands in the root without messctl-full beside it.
  const std::string copy = t.root() + "messctl";
  std::filesystem::copy_file(std::string(KRAV_BUILD_DIR) + "/tools/messctl", copy);
  const std::string exportIcs = copy + " export-ics --user Иван 2>&1";
  // export-ics is not handled by messctl itself: with no sibling the run gives 1 and names the
  // path where messctl-full was looked for.
  ToolRun r = RunCommand(exportIcs);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(t.root() + "messctl-full"), std::string::npos) << r.out;

  // Once the sibling is copied, the same command succeeds.
  std::filesystem::copy_file(std::string(KRAV_BUILD_DIR) + "/tools/messctl-full", t.root() + "messctl-full");
  r = RunCommand(exportIcs);
  EXPECT_EQ(r.status, 0) << r.out;
  // rfind(..., 0) == 0 means the output begins with BEGIN:VCALENDAR; with no --output the calendar
  // goes to standard output.
  EXPECT_EQ(r.out.rfind("BEGIN:VCALENDAR", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("Зарядка"), std::string::npos) << r.out;
}

TEST_F(MessctlTool, AnUnreadableStoreIsAFailure) {
  // A folder takes the place of the store, so reading it fails.
  RemoveFile(t.data("mess.dat"));
  ForceDir(t.data("mess.dat"));
  // Even with --autodel, a store that cannot be read gives 1 and is left as it was, still a
  // folder.
  const ToolRun r = Messctl("collect --root " + t.root() + " --from 08.12.2026 --autodel");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(DirExists(t.data("mess.dat")));
}

TEST_F(MessctlTool, ARateThatIsNoPositiveNumberIsRefusedAtOnce) {
  // Zero, text, a negative number and an empty value each must be refused with 2. The message must
  // name the option and the currency.
  for (const char* rate : {"USD=0", "USD=abc", "USD=-1", "USD="}) {
    // Standard error is folded in here because the refusal is read from the message. No --user is
    // given, so the active user from the ini is used.
    const std::string cmd = std::string(KRAV_BUILD_DIR) + "/tools/messctl report --root " + t.root() +
                            " --from 01.12.2026 --to 08.12.2026 --rate " + rate + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string text;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    const int st = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << rate;
    EXPECT_NE(text.find("--rate"), std::string::npos) << text;
    EXPECT_NE(text.find("USD"), std::string::npos) << text;
  }
}

// A root named by a relative path is made where the current folder is, and
// the template in the checkout is left as it is.
TEST(RootExamples, ARelativeRootIsMadeInTheCurrentFolder) {
  // This root has no user argument; it only gives a clean current folder for the script.
  test::TempRoot t;
  // The script runs inside the temporary root with the relative name t1, so the new root must
  // appear there and not under the checkout's data/root.
  const std::string make =
      "cd " + t.root() + " && " + KRAV_SOURCE_DIR + "/scripts/make-root.sh t1 >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  EXPECT_TRUE(FileExists(t.root() + "t1/krav2000.ini"));
  EXPECT_TRUE(FileExists(t.root() + "t1/Users/" + Ru("Гость") + "/mess.dat"));
  EXPECT_FALSE(DirExists(std::string(KRAV_SOURCE_DIR) + "/data/root/t1"));
}

// A new root's examples: every kind of reminder, each marked "Пример", and
// whatever the day the root is made, the first week brings at most one of
// them besides the whole-day "Просмотреть планы на день".
TEST(RootExamples, EveryKindAndAtMostOneReminderInTheFirstWeek) {
  // The days cover month and year ends and the end of February in a leap year. KRAV_TODAY is set
  // for the one script run only.
  for (const char* today : {"2026-12-09", "2026-12-25", "2027-01-23", "2028-02-20", "2027-05-31", "2027-06-04"}) {
    test::TempRoot t;
    const std::string root = t.root() + "new";
    const std::string make = "KRAV_TODAY=" + std::string(today) + " " + KRAV_SOURCE_DIR +
                             "/scripts/make-root.sh " + root + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << today;
    // The new root's examples belong to the user Гость.
    const std::string store = root + "/Users/" + Ru("Гость") + "/mess.dat";
    Lines records;
    ASSERT_TRUE(LoadLines(store, records)) << today;
    std::set<std::string> kinds;
    for (const auto& r : records) {
      // Every line must read as a record; `why` says why one did not.
      const RecordReading reading = ReadRecord(r);
      ASSERT_TRUE(reading.record) << today << ": " << reading.why;
      // The kind is field 1 of the record's kSep3 field 2, split by kSep2. The set of kinds seen
      // must be exactly "1" to "6".
      kinds.insert(GetField(GetField(r, kSep3, 2), kSep2, 1));
      const std::string text = GetField(r, kSep3, 3);
      // Each text is either the whole-day reminder or starts with "Пример: ".
      EXPECT_TRUE(text == Ru("Просмотреть планы на день") || text.rfind(Ru("Пример: "), 0) == 0) << today;
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"1", "2", "3", "4", "5", "6"})) << today;
    // The day the root is made and the week after it.
    const std::string iso(today);
    // The ISO day is turned into dd.mm.yyyy, for example "2027-01-23" to "23.01.2027". As a
    // DateTime, first + 7 is seven days later.
    const DateTime first =
        static_cast<double>(*ReadDay(iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4)));
    // The listing covers the day the root was made through seven days later, both inclusive.
    const ToolRun r = Messctl("collect --root " + root + " --user " + "Гость" + " --from " + DateToText(first) +
                              " --to " + DateToText(first + 7));
    ASSERT_EQ(r.status, 0) << today;
    int examples = 0;
    std::istringstream lines(r.out);
    // Each line that mentions "Пример" counts once; at most one is allowed, alongside the
    // whole-day reminder.
    for (std::string line; std::getline(lines, line);) examples += line.find("Пример") != std::string::npos;
    EXPECT_LE(examples, 1) << today << "\n" << r.out;
    EXPECT_NE(r.out.find("Просмотреть планы на день"), std::string::npos);
  }
}

// A rate typed with a decimal comma is the rate, stored in the money form
// (it was stored as 1.00); balances count a comma amount in full.
TEST_F(MessctlTool, ARateAndAnAmountWithADecimalCommaAreReadInFull) {
  // An account is written as name, currency and type joined by kSep2. `none` fills an empty side
  // of an operation.
  const std::string usd = test::Join({"usd", "USD", Ru("Сбережения")}, kSep2);
  const std::string none = test::Join({Ru("[Нет]"), "", Ru("Нет")}, kSep2);
  ForceDir(t.data("Plan"));
  // The list of accounts holds the USD account.
  t.write(t.data("mess-sh.dat"), {usd});
  // Kind 2, date, time, text, then the name and the two sides joined by kSep1, an empty field, and
  // the amount "650,50" with a decimal comma.
  t.write(t.data("Plan/nb202612.dat"),
          {test::Join(
              {"2", "02.12.2026", "10:00", "op ", "op" + std::string(1, kSep1) + usd + kSep1 + none, "", "650,50"},
              kSep3)});
  // These Buh settings live in the user's data folder: counting starts on 01.12.2026 in RUB.
  EXPECT_TRUE(WriteIniString(t.data("krav2000.ini"), "Buh", "FirstDate", "01.12.2026"));
  EXPECT_TRUE(WriteIniString(t.data("krav2000.ini"), "Buh", "Baseval", "RUB"));
  const std::string period = " --root " + t.root() + " --from 01.12.2026 --to 08.12.2026";
  const ToolRun balances = Messctl("balances" + period);
  ASSERT_EQ(balances.status, 0);
  // The comma amount counts whole: income and closing are both 650.50, not 650.
  EXPECT_NE(balances.out.find("650.50\t0.00\t650.50"), std::string::npos) << balances.out;
  // The rate "1,5" must be read as one and a half.
  const ToolRun report = Messctl("report" + period + " --rate USD=1,5");
  ASSERT_EQ(report.status, 0) << report.out;
  // The rate is stored in Buh-curs.ini under the currency's section as "1.50".
  EXPECT_EQ(ReadIniString(t.data("Buh-curs.ini"), "USD", "01.12.2026", ""), "1.50");
}

// A record every minute over a hundred years: the listing starts at once,
// month by month, instead of being built whole first.
TEST_F(MessctlTool, ALongRangeIsPrintedAsItIsCollected) {
  // One record every minute from 01.01.2000, which makes 1440 lines a day over the hundred-year
  // range.
  t.write(t.data("mess.dat"), {test::Record("3", "6|0|0|1", "11|01.01.2000|00:00", "", "tick")});
  // exec makes messctl the very process popen started, so closing the pipe reaches it directly.
  const std::string cmd = "exec " + std::string(KRAV_BUILD_DIR) + "/tools/messctl collect --root " + t.root() +
                          " --from 01.01.2000 --to 31.12.2099 --raw";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string first;
  char buf[65536];
  // The first two months: 60 days of 1440 lines.
  std::size_t lines = 0;
  // Reading stops after two months of lines or at end of file. A tool that built the whole century
  // first would keep the first read waiting for that.
  while (lines < 60 * 1440) {
    const size_t n = std::fread(buf, 1, sizeof buf, p);
    if (n == 0) break;
    lines += static_cast<std::size_t>(std::count(buf, buf + n, '\n'));
    // Only the opening bytes are kept, enough to see the first line.
    if (first.size() < 200) first.append(buf, std::min<size_t>(n, 200));
  }
  // At least 60 × 1440 = 86 400 lines must have come before the pipe is closed.
  EXPECT_GE(lines, 60u * 1440);
  // The listing starts at the first minute of the range.
  EXPECT_NE(first.find("01.01.2000 00:00"), std::string::npos);
  ::pclose(p);  // closing the pipe ends the program with SIGPIPE
}

}  // namespace
}  // namespace krav

namespace krav {
namespace {

TEST(MessctlBalances, OneAccountALine) {
  test::TempRoot t;
  // Two accounts in the same currency: one of type Сбережения, which keeps a balance, and one of
  // type Обороты, which counts turnover.
  const std::string cash = test::Join({Ru("Наличные"), Ru("Рубли"), Ru("Сбережения")}, kSep2);
  const std::string food = test::Join({Ru("Продукты"), Ru("Рубли"), Ru("Обороты")}, kSep2);
  const std::string none = test::Join({Ru("[Нет]"), "", Ru("Нет")}, kSep2);
  ForceDir(t.data("Plan"));
  // On 05.03, 1000 goes into cash. On 12.03, 99.90 goes into food out of cash. The first listed
  // side receives and the second gives.
  t.write(t.data("Plan/nb202603.dat"),
          {test::Join({"2", "05.03.2026", "09:00", "salary ", "s" + std::string(1, kSep1) + cash + kSep1 + none,
                       "", "1000"},
                      kSep3),
           test::Join({"2", "12.03.2026", "10:00", "food ", "f" + std::string(1, kSep1) + food + kSep1 + cash, "",
                       "99.90"},
                      kSep3)});
  // Counting starts on 05.03, so the salary, which falls before the period, becomes cash's opening
  // balance.
  EXPECT_TRUE(WriteIniString(t.data("krav2000.ini"), "Buh", "FirstDate", "05.03.2026"));
  const ToolRun r =
      Messctl("balances --root " + t.root() + " --user " + t.user() + " --from 10.03.2026 --to 15.03.2026");
  EXPECT_EQ(r.status, 0);
  // The columns are name, currency, type, opening, income, expense and closing. Cash: 1000.00 +
  // 0.00 − 99.90 = 900.10. Food: opening 0.00, 99.90 in, closing 99.90.
  EXPECT_EQ(r.out,
            "Наличные\tРубли\tСбережения\t1000.00\t0.00\t99.90\t900.10\n"
            "Продукты\tРубли\tОбороты\t0.00\t99.90\t0.00\t99.90\n");
  // A user that is not the root's, with no --to, gives 2.
  EXPECT_EQ(Messctl("balances --root " + t.root() + " --user u --from 10.03.2026").status, 2);
}

}  // namespace
}  // namespace krav

namespace krav {
namespace {

// The texts of the table cells of an HTML fragment, tags and blanks removed.
std::vector<std::string> CellTexts(std::string_view html) {
  // For each "<td", takes the text up to "</td>". Characters inside tags and all blanks are
  // dropped, and a cell holding only "&nbsp;" becomes empty. For example, `<td class="n">1
  // 000.00</td>` gives "1000.00", the form balances prints.
  std::vector<std::string> cells;
  // Each search restarts one past the last "<td", so every cell is visited once and in order.
  for (std::size_t at = html.find("<td"); at != std::string_view::npos; at = html.find("<td", at + 1)) {
    const std::size_t end = html.find("</td>", at);
    std::string text;
    bool inTag = false;
    // The slice begins at the opening tag itself, which the in-tag flag skips.
    for (char c : html.substr(at, end - at)) {
      if (c == '<') inTag = true;
      else if (c == '>') inTag = false;
      else if (!inTag && c != ' ') text += c;
    }
    // An empty cell and a "&nbsp;" cell compare the same.
    if (text == "&nbsp;") text.clear();
    cells.push_back(text);
  }
  return cells;
}

// On random journals (the same account on both sides now and then), every
// account's income, expense and closing balance in
// `messctl balances` are those of its section in the report.
TEST(MessctlBalances, TheReportAndTheBalancesAgreeOnEveryAccount) {
  // Fixed seeds make the random journals the same on every run.
  for (unsigned seed : {1u, 2u, 3u}) {
    test::TempRoot t;
    std::srand(seed);
    std::vector<std::string> refs;
    // Eight accounts in RUB: acc0 to acc2 keep balances as Сбережения, the rest are Обороты.
    for (int a = 0; a < 8; ++a)
      refs.push_back(
          test::Join({"acc" + std::to_string(a), "RUB", a < 3 ? Ru("Сбережения") : Ru("Обороты")}, kSep2));
    const std::string none = test::Join({Ru("[Нет]"), "", Ru("Нет")}, kSep2);
    Lines ops;
    for (int i = 0; i < 150; ++i) {
      // -1 to 7: -1 leaves a side empty, and both sides may pick the same account.
      const int in = std::rand() % 9 - 1, out = std::rand() % 9 - 1;
      // Cents run from 10 to 99, so there are always two digits, for example "4821.37".
      const std::string amount =
          std::to_string(std::rand() % 100000) + "." + std::to_string(std::rand() % 90 + 10);
      // Days 1 to 28 with a leading zero below 10: i = 3 gives "04.03.2026".
      const std::string date = (i % 28 < 9 ? "0" : "") + std::to_string(1 + i % 28) + ".03.2026";
      ops.push_back(test::Join(
          {"2", date, std::to_string(10 + i % 14) + ":00", "op ",
           "op" + std::string(1, kSep1) + (in < 0 ? none : refs[in]) + kSep1 + (out < 0 ? none : refs[out]), "",
           amount},
          kSep3));
    }
    ForceDir(t.data("Plan"));
    t.write(t.data("Plan/nb202603.dat"), ops);
    EXPECT_TRUE(WriteIniString(t.data("krav2000.ini"), "Buh", "FirstDate", "01.03.2026"));
    EXPECT_TRUE(WriteIniString(t.data("krav2000.ini"), "Buh", "Baseval", "RUB"));
    // The period starts on 05.03, so operations before it only feed opening balances.
    const std::string period =
        " --root " + t.root() + " --user " + t.user() + " --from 05.03.2026 --to 31.03.2026";
    const ToolRun balances = Messctl("balances" + period);
    ASSERT_EQ(balances.status, 0);
    ASSERT_EQ(Messctl("report" + period).status, 0);
    std::string html;
    // report writes its HTML to Temp/buh.htm under the root.
    ASSERT_TRUE(LoadBytes(t.root() + "Temp/buh.htm", html));

    int compared = 0;
    std::istringstream lines(balances.out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> f;
      SplitByChar(line, f, '\t');
      ASSERT_EQ(f.size(), 7u) << line;
      // A section heading names the account in quotes followed by " (".
      const std::size_t section = html.find(Ru("Операции по счету ") + "\"" + f[0] + "\" (");
      if (section == std::string::npos) {  // an account that did not move has no section
        EXPECT_EQ(f[4], "0.00") << line;
        EXPECT_EQ(f[5], "0.00") << line;
        continue;
      }
      // A section ends at the first table end after its heading.
      const std::size_t end = html.find("</table>", section);
      const std::vector<std::string> cells = CellTexts(std::string_view(html).substr(section, end - section));
      // The totals row is the section's last "Обороты": income, expense, a blank;
      // an account with balances ends with its closing balance.
      const auto last = std::find(cells.rbegin(), cells.rend(), Ru("Обороты"));
      // The totals row must exist in a section that was found.
      ASSERT_NE(last, cells.rend()) << f[0];
      // The reverse iterator's base minus one is the forward position of that last "Обороты" cell.
      // Income and expense are the next two cells.
      const auto it = last.base() - 1;
      // Both totals cells must lie inside the section.
      ASSERT_LT(it + 2, cells.end());
      EXPECT_EQ(*(it + 1), f[4]) << "income of " << f[0] << ", seed " << seed;
      EXPECT_EQ(*(it + 2), f[5]) << "expense of " << f[0] << ", seed " << seed;
      // Only accounts of a type other than Обороты end their section with a closing balance.
      if (f[2] != "Обороты") {
        EXPECT_EQ(cells.back(), f[6]) << "closing of " << f[0] << ", seed " << seed;
      }
      ++compared;
    }
    // At least six of the eight accounts must have moved and been checked in each seed.
    EXPECT_GE(compared, 6);
  }
}

}  // namespace
}  // namespace krav

namespace krav {
namespace {

// Standard output of a shell command. Its exit status is ignored, and the output is empty if popen
// fails.
std::string RunTool(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

// "account<TAB>amount commodity" lines into account -> amount text.
std::map<std::string, std::string> Balances(const std::string& text, char sep) {
  // Splits each line at the first `sep`, removes quotes, and keeps the amount up to the first
  // blank, dropping the commodity: "A\t12.50 X" gives A → "12.50". Lines without `sep` are
  // skipped, and a later line for the same account replaces an earlier one.
  std::map<std::string, std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(sep);
    if (at == std::string::npos) continue;
    std::string amount = line.substr(at + 1);
    amount.erase(std::remove(amount.begin(), amount.end(), '"'), amount.end());
    amount = amount.substr(0, amount.find(' '));
    out[line.substr(0, at)] = amount;
  }
  return out;
}

// Two years of generated operations: ledger-cli and hledger read the export
// and give every account the closing balance of `messctl balances`.
TEST(MessctlExportLedger, LedgerAndHledgerAgreeWithTheBalances) {
  test::TempRoot t;
  std::srand(11);
  // Six accounts: two with balances, one "Обороты и остатки", two Обороты, and one in another
  // currency.
  const std::vector<std::string> refs{test::Join({Ru("Наличные"), Ru("Рубли"), Ru("Сбережения")}, kSep2),
                                      test::Join({Ru("Банк"), Ru("Рубли"), Ru("Сбережения")}, kSep2),
                                      test::Join({Ru("Долги"), Ru("Рубли"), Ru("Обороты и остатки")}, kSep2),
                                      test::Join({Ru("Продукты"), Ru("Рубли"), Ru("Обороты")}, kSep2),
                                      test::Join({Ru("Разное"), Ru("Рубли"), Ru("Обороты")}, kSep2),
                                      test::Join({Ru("Валютный"), Ru("Доллары США"), Ru("Сбережения")}, kSep2)};
  const std::string none = test::Join({Ru("[Нет]"), "", Ru("Нет")}, kSep2);
  ForceDir(t.data("Plan"));
  for (int y = 2025; y <= 2026; ++y)
    for (int m = 1; m <= 12; ++m) {
      Lines ops;
      for (int i = 0; i < 40; ++i) {
        // -1 to 5: -1 leaves a side empty, and the same account may stand on both sides.
        const int in = std::rand() % 7 - 1, out = std::rand() % 7 - 1;
        const std::string date = (i % 28 < 9 ? "0" : "") + std::to_string(1 + i % 28) + "." + (m < 10 ? "0" : "") +
                                 std::to_string(m) + "." + std::to_string(y);
        // Times run from 10:10 to 21:59, with minutes always two digits.
        ops.push_back(test::Join(
            {"2", date, std::to_string(10 + i % 12) + ":" + std::to_string(10 + i % 50), "op ",
             "op" + std::string(1, kSep1) + (in < 0 ? none : refs[in]) + kSep1 + (out < 0 ? none : refs[out]), "",
             std::to_string(std::rand() % 5000 + 1) + "." + std::to_string(10 + std::rand() % 90)},
            kSep3));
      }
      // One journal a month for 2025 and 2026, named nbYYYYMM.dat.
      t.write(t.data("Plan/nb" + std::to_string(y) + (m < 10 ? "0" : "") + std::to_string(m) + ".dat"), ops);
    }
  EXPECT_TRUE(WriteIniString(t.data("krav2000.ini"), "Buh", "FirstDate", "01.01.2025"));
  const std::string file = t.root() + "books.journal";
  const std::string period = " --root " + t.root() + " --user " + t.user() + " --from 01.01.2025 --to 31.12.2026";
  // export-ledger writes the journal to the file named by --output.
  ASSERT_EQ(Messctl("export-ledger" + period + " --output " + file).status, 0);
  // Ledger account names are type:name. "^Обороты" also matches "Обороты и остатки".
  const auto fromLedger =
      Balances(RunTool("ledger -f " + file +
                       " bal --flat --no-total --format '%(account)\\t%(display_total)\\n' ^Сбережения ^Обороты"),
               '\t');
  // Quotes are stripped from the CSV before the comma split.
  std::string csv = RunTool("hledger -f " + file + " bal --flat --no-total -O csv");
  csv.erase(std::remove(csv.begin(), csv.end(), '"'), csv.end());
  const auto fromHledger = Balances(csv, ',');
  const ToolRun balances = Messctl("balances" + period);
  ASSERT_EQ(balances.status, 0);
  int compared = 0;
  std::istringstream lines(balances.out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    SplitByChar(line, f, '\t');
    ASSERT_EQ(f.size(), 7u);
    // For example, "Сбережения:Наличные": the type, a colon, then the name.
    const std::string account = f[2] + ":" + f[0];
    ASSERT_TRUE(fromLedger.count(account)) << account << "\n" << csv;
    // Both tools must give the closing balance that balances prints in its last column.
    EXPECT_EQ(fromLedger.at(account), f[6]) << "ledger: " << account;
    ASSERT_TRUE(fromHledger.count(account)) << account;
    EXPECT_EQ(fromHledger.at(account), f[6]) << "hledger: " << account;
    ++compared;
  }
  // Every one of the six accounts must appear in balances and be compared.
  EXPECT_EQ(compared, 6);
}

// A month journal that cannot be read fails the export, naming it: a journal
// without that month would balance wrongly. A month with no journal is none.
TEST(MessctlExportLedger, AMonthThatCannotBeReadFailsTheExport) {
  test::TempRoot t;
  // A folder in place of the March journal makes that month unreadable.
  ForceDir(t.data("Plan/nb202603.dat"));  // a folder where the journal should be
  // February and April have no journal at all, which the export accepts.
  const std::string period = " --root " + t.root() + " --user " + t.user() + " --from 01.02.2026 --to 30.04.2026";
  // Standard error is folded in so that the message naming the file can be read.
  const ToolRun failed =
      RunCommand(std::string(KRAV_BUILD_DIR) + "/tools/messctl export-ledger" + period + " 2>&1");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.out.find("nb202603.dat"), std::string::npos) << failed.out;
  // A failed export must not print the journal's heading.
  EXPECT_EQ(failed.out.find("; Домашняя"), std::string::npos) << "nothing is printed as the export";
  std::filesystem::remove(t.data("Plan/nb202603.dat"));
  // With the folder gone, March simply has no journal and the export succeeds.
  EXPECT_EQ(Messctl("export-ledger" + period).status, 0);
}

// A statement of every format into a ledger through messctl: the summary
// line, nothing twice, and the card's balance as messctl, ledger-cli and
// hledger count it; the 1C file's closing balance checked against ours.
TEST(MessctlImportBank, EveryFormatImportsOnceAndTheToolsAgree) {
  test::TempRoot t;
  const std::string card = test::Join({Ru("Карта"), Ru("Рубли"), Ru("Сбережения")}, kSep2);
  ForceDir(t.data("Plan"));
  // The setup files name the card account and its currency, with an empty list of operations.
  t.write(t.data("mess-sh.dat"), {card});
  t.write(t.data("mess-val.dat"), {Ru("Рубли")});
  t.write(t.data("mess-op.dat"), {});
  // Every import goes to the account Карта.
  const std::string where = " --root " + t.root() + " --user " + t.user() + " --account Карта ";
  const std::string dir = std::string(KRAV_SOURCE_DIR) + "/tests/data/statements/";
  // Standard error is folded into the output, where the summaries and warnings are read.
  const auto run = [&](const std::string& args) {
    return RunCommand(std::string(KRAV_BUILD_DIR) + "/tools/messctl import-bank" + where + args + " 2>&1");
  };
  // The dry run counts new, already there, possibly entered and skipped rows, and writes no
  // journal.
  const ToolRun dry = run("--dry-run " + dir + "tbank.csv");
  EXPECT_EQ(dry.status, 0) << dry.out;
  EXPECT_NE(dry.out.find("будет: новых 4, уже было 0, возможно, уже введены 0, пропущено 1"), std::string::npos)
      << dry.out;
  EXPECT_FALSE(FileExists(t.data("Plan/nb202603.dat")));
  // Each file is imported twice; the second run must add nothing.
  for (const char* file : {"tbank.csv", "sber.csv", "alfa.csv", "dmy.qif"}) {
    const ToolRun first = run(dir + file);
    EXPECT_EQ(first.status, 0) << file << ": " << first.out;
    const ToolRun second = run(dir + file);
    EXPECT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("новых 0"), std::string::npos) << file << ": " << second.out;
  }
  // The OFX card statement's LEDGERBAL is the card's alone: the ledger's card holds more.
  const ToolRun ofx = run(dir + "ofx2.ofx");
  // Status 3 goes with a statement balance that is not the ledger's. The one new row is still
  // added, and a second run adds none.
  EXPECT_EQ(ofx.status, 3) << ofx.out;
  EXPECT_NE(ofx.out.find("новых 1"), std::string::npos) << ofx.out;
  EXPECT_NE(run(dir + "ofx2.ofx").out.find("новых 0"), std::string::npos);
  // undecided.qif gives 1 even with its format named.
  EXPECT_EQ(run("--format qif " + dir + "undecided.qif").status, 1);
  // Another bank's CSV: refused until its columns are mapped, then read by the mapping kept.
  EXPECT_EQ(run("--format csv " + dir + "other.csv").status, 1);
  // Inside single quotes the backslash stays, so the separator "\;" is not accepted and the run
  // gives 2.
  EXPECT_EQ(run("--format csv --csv-mapping '\\;|cp1251|2|1|3|0|0|2|4|dmy|.' " + dir + "other.csv").status, 2);
  // With a valid mapping two rows come in. The run after it, with no mapping, reads by the mapping
  // kept and finds nothing new.
  const ToolRun mapped = run("--format csv --csv-mapping ';|cp1251|2|1|3|0|0|2|4|dmy|.' " + dir + "other.csv");
  EXPECT_NE(mapped.out.find("новых 2"), std::string::npos) << mapped.out;
  EXPECT_NE(run("--format csv " + dir + "other.csv").out.find("новых 0"), std::string::npos);
  // The dates of this QIF are read month first.
  EXPECT_EQ(run("--date-order mdy " + dir + "mdy.qif").status, 0);
  // The 1C statement's closing balance (4 799.50 after an opening of 1 000) is not ours.
  const ToolRun onec = run(dir + "1c-windows.txt");
  // The 1C file gives 3: its closing balance and the first day at its end are named in the
  // message.
  EXPECT_EQ(onec.status, 3) << onec.out;
  EXPECT_NE(onec.out.find("остаток по выписке 4 799.50"), std::string::npos) << onec.out;
  EXPECT_NE(onec.out.find("впервые на конец 03.03.2026"), std::string::npos) << onec.out;
  // Without --account the import gives 2.
  EXPECT_EQ(RunCommand(std::string(KRAV_BUILD_DIR) + "/tools/messctl import-bank --root " + t.root() + " --user " +
                       t.user() + " " + dir + "tbank.csv 2>/dev/null")
                .status,
            2);

  const std::string file = t.root() + "books.journal";
  const std::string period = " --root " + t.root() + " --user " + t.user() + " --from 01.01.2026 --to 31.03.2026";
  ASSERT_EQ(Messctl("export-ledger" + period + " --output " + file).status, 0);
  const ToolRun balances = Messctl("balances" + period);
  ASSERT_EQ(balances.status, 0);
  std::string ours;
  std::istringstream lines(balances.out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    SplitByChar(line, f, '\t');
    // The card's closing balance is the last column of its line.
    if (f.size() == 7 && f[0] == "Карта") ours = f[6];
  }
  // Every row of the fixtures but the FAILED one, summed by hand.
  EXPECT_EQ(ours, "125350.93");
  const auto fromLedger =
      Balances(RunTool("ledger -f " + file +
                       " bal --flat --no-total --format '%(account)\\t%(display_total)\\n' ^Сбережения"),
               '\t');
  std::string csv = RunTool("hledger -f " + file + " bal --flat --no-total -O csv");
  csv.erase(std::remove(csv.begin(), csv.end(), '"'), csv.end());
  const auto fromHledger = Balances(csv, ',');
  ASSERT_TRUE(fromLedger.count("Сбережения:Карта")) << RunTool("cat " + file);
  ASSERT_TRUE(fromHledger.count("Сбережения:Карта")) << csv;
  // Blanks are removed in case the balance is printed with grouped thousands.
  std::string plain = ours;
  plain.erase(std::remove(plain.begin(), plain.end(), ' '), plain.end());
  // ledger-cli and hledger must count the card as messctl does.
  EXPECT_EQ(fromLedger.at("Сбережения:Карта"), plain);
  EXPECT_EQ(fromHledger.at("Сбережения:Карта"), plain);
}

// Names the setup files can hold but the plain-text formats cannot take as
// they stand: both tools read the export, each account keeps its balance,
// and messctl says which names it wrote otherwise.
TEST(MessctlExportLedger, EveryNameIsWrittenInAFormBothToolsRead) {
  test::TempRoot t;
  struct Name {
    std::string name, currency, type;
  };
  // Each name, currency or type holds something a plain-text journal cannot take as it stands:
  // brackets, a parenthesis, a leading * ! or ;, a colon with double blanks, quotes, a semicolon,
  // a backslash, a carriage return, a tab, a dollar sign, digits.
  const std::vector<Name> names{
      {"virtual", "RUB", "[Особые]"}, {"open", "RUB", "(Особые"},  {"star", "RUB", "*Звезда"},
      {"bang", "RUB", "!Знак"},       {"semi", "RUB", ";Точка"},   {"a:b  c", "RUB", "Счета"},
      {"quote", "\"", "Счета"},       {"quotes", "\"\"", "Счета"}, {"semicolon", "a;b", "Счета"},
      {"backslash", "a\\b", "Счета"}, {"return", "C\rR", "Счета"}, {"tab", "U\tS", "Счета"},
      {"dollar", "US$", "Счета"},     {"digits", "123", "Счета"}};
  const std::string none = test::Join({Ru("[Нет]"), "", Ru("Нет")}, kSep2);
  Lines ops;
  // Each account gets its own amount, 100.00 to 113.00, so the tools' output shows every one of
  // them.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string ref = test::Join({Ru(names[i].name), Ru(names[i].currency), Ru(names[i].type)}, kSep2);
    ops.push_back(
        test::Join({"2", "0" + std::to_string(1 + i % 9) + ".03.2026", "10:00", "op",
                    "op" + std::string(1, kSep1) + ref + kSep1 + none, "", std::to_string(100 + i) + ".00"},
                   kSep3));
  }
  ForceDir(t.data("Plan"));
  t.write(t.data("Plan/nb202603.dat"), ops);
  const std::string file = t.root() + "books.journal", errors = t.root() + "errors.txt";
  const std::string cmd = std::string(KRAV_BUILD_DIR) + "/tools/messctl export-ledger --root " + t.root() +
                          " --user " + t.user() + " --from 01.03.2026 --to 31.03.2026 --output " + file;
  // The names written otherwise are reported on standard error, kept in errors.txt.
  ASSERT_EQ(std::system((cmd + " 2>" + errors).c_str()), 0);
  std::string told;
  ASSERT_TRUE(LoadBytes(errors, told));
  // Each renaming must be named in the report, with the form it was written in.
  for (const char* renamed :
       {"[Особые]:virtual\" записано как _Особые]:virtual", "валюта \"\"\" записано как \"_\"", "a;b",
        "записано как \"C_R\"", "записано как _Точка:semi"})
    EXPECT_NE(told.find(renamed), std::string::npos) << renamed << "\n" << told;
  // A currency both tools read as it is, US$, is written unchanged and not reported.
  EXPECT_EQ(told.find("US$"), std::string::npos) << "a name both tools take is not told";
  for (const std::string tool : {"ledger", "hledger"}) {
    // echo appends the tool's exit status, and 2>&1 brings its errors into the same text.
    const std::string out = RunTool(tool + " -f " + file + " bal --flat --no-total 2>&1; echo status=$?");
    EXPECT_NE(out.find("status=0"), std::string::npos) << tool << ":\n" << out;
    for (std::size_t i = 0; i < names.size(); ++i)
      EXPECT_NE(out.find(std::to_string(100 + i) + ".00"), std::string::npos)
          << tool << " " << names[i].name << "\n"
          << out;
  }
}

}  // namespace
}  // namespace krav

namespace krav {
namespace {

TEST(MessctlIcs, ExportImportDryRunAndBadFiles) {
  test::TempRoot from, to;
  // The source store has two records; export-ics writes them to the file named by --output.
  from.write(from.data("mess.dat"), {test::Record("3", "2|", "11|01.03.2026|00:00", "22|08:30", Ru("Зарядка")),
                                     test::Record("3", "4|31", "11|01.01.2026|00:00", "21", Ru("Оплата"))});
  const std::string file = from.root() + "out.ics";
  ASSERT_EQ(Messctl("export-ics --root " + from.root() + " --user " + from.user() + " --output " + file).status,
            0);
  // The target's existing line "keep" must survive every import.
  to.write(to.data("mess.dat"), {"keep"});
  const std::string into = "import-ics --root " + to.root() + " --user " + to.user() + " " + file;
  // A dry run reports what would be added and leaves the store untouched.
  ToolRun r = Messctl(into + " --dry-run");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "добавилось бы 2, пропущено 0, уже были 0\n");
  EXPECT_EQ(to.read(to.data("mess.dat")), Lines{"keep"});
  // The first import adds both events; a second adds none and counts both as already there, so the
  // store has three lines.
  r = Messctl(into);
  EXPECT_EQ(r.out, "добавлено 2, пропущено 0, уже были 0\n");
  EXPECT_EQ(Messctl(into).out, "добавлено 0, пропущено 0, уже были 2\n");
  EXPECT_EQ(to.read(to.data("mess.dat")).size(), 3u);
  // Not a calendar, a cut one, another encoding: status 2 and the store as it was.
  for (const std::string& bad : {std::string("just text"), std::string("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n"),
                                 std::string("BEGIN:VCALENDAR\r\nSUMMARY:\xe7\r\nEND:VCALENDAR\r\n")}) {
    // Each bad file gives 2 and the store keeps its three lines.
    ASSERT_TRUE(SaveBytes(to.root() + "bad.ics", bad));
    EXPECT_EQ(
        Messctl("import-ics --root " + to.root() + " --user " + to.user() + " " + to.root() + "bad.ics").status,
        2);
    EXPECT_EQ(to.read(to.data("mess.dat")).size(), 3u);
  }
}

// messctl backup lists the days kept with their files, restores a day (after
// keeping the state of now) and says 2 for a day that is not there.
TEST(MessctlBackup, ListRestoreAndADayThatIsNotThere) {
  test::TempRoot t;
  // The test's clock is fixed, so the backup made below is filed under 2026-12-09.
  test::FixedClock clock(MakeDateTime(2026, 12, 9, 10, 0));
  t.write(t.data("mess.dat"), {"a"});
  // Replacing "a" with "b" through UpdateLines keeps the old content as a backup in the data
  // folder.
  ASSERT_TRUE(UpdateLines(t.dataDir(), t.data("mess.dat"), [](Lines& l) {
    l = {"b"};
    return true;
  }));
  const std::string where = " --root " + t.root() + " --user " + t.user();
  const ToolRun list = Messctl("backup list" + where);
  EXPECT_EQ(list.status, 0);
  // The list shows the day, then each file of it, indented, with a tab and a number.
  EXPECT_EQ(list.out, "2026-12-09\n  mess.dat\t3\n");
  // A day with no backup gives 2 and changes nothing.
  EXPECT_EQ(Messctl("backup restore 2026-01-01" + where).status, 2);
  EXPECT_EQ(t.read(t.data("mess.dat")), Lines{"b"});
  // Restoring mess.dat from that day brings back "a".
  const ToolRun restore = Messctl("backup restore 2026-12-09 mess.dat" + where);
  EXPECT_EQ(restore.status, 0) << restore.out;
  EXPECT_EQ(t.read(t.data("mess.dat")), Lines{"a"});
  // The state before the restore is a backup of its own, named by the day and time of the restore.
  const std::string after = Messctl("backup list" + where).out;
  // Two file lines, each with a tab: the old backup and the one made before the restore.
  EXPECT_GE(std::count(after.begin(), after.end(), '\t'), 2) << after;
}

// An event's texts reach the terminal with their control characters escaped
// and cut: an escape sequence in a SUMMARY changes nothing on the screen.
TEST(MessctlIcs, SkippedEventsAreNamedWithoutControlCharacters) {
  test::TempRoot t;
  const std::string file = t.root() + "odd.ics";
  // The SUMMARY holds an OSC title sequence, a screen clear and 3000 characters. Its RRULE uses
  // BYSETPOS, so the event is skipped and named.
  ASSERT_TRUE(SaveBytes(file,
                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\n"
                        "UID:odd-1\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20261210T100000\r\n"
                        "RRULE:FREQ=MONTHLY;BYDAY=MO;BYSETPOS=1\r\nSUMMARY:\x1b]0;title\x07\x1b[2J" +
                            std::string(3000, 'z') + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
  const ToolRun r = RunCommand(std::string(KRAV_BUILD_DIR) + "/tools/messctl import-ics --root " + t.root() +
                               " --user " + t.user() + " " + file + " 2>&1");
  // A skipped event does not fail the import.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("BYSETPOS"), std::string::npos) << r.out;
  // The 3000-character summary must be cut short in the message.
  EXPECT_LT(r.out.size(), 1000u);
}

TEST(MessctlIcs, ImportsAtOnceAddEachEventOnceAndActionsAreNamed) {
  test::TempRoot t;
  std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//T//EN\r\n";
  // 3000 events with distinct UIDs, all at the same moment.
  for (int i = 0; i < 3000; ++i)
    calendar += "BEGIN:VEVENT\r\nUID:" + std::to_string(i) +
                "@t\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20270301T090000\r\nSUMMARY:e" + std::to_string(i) +
                "\r\nEND:VEVENT\r\n";
  calendar += "END:VCALENDAR\r\n";
  ASSERT_TRUE(SaveBytes(t.root() + "many.ics", calendar));
  const std::string one = std::string(KRAV_BUILD_DIR) + "/tools/messctl import-ics --root " + t.root() +
                          " --user " + t.user() + " " + t.root() + "many.ics >/dev/null 2>&1";
  // Three imports of the same file run at once. "wait" with no operands ends with 0, so only the
  // store is checked, not their statuses.
  ASSERT_EQ(std::system(("(" + one + " & " + one + " & " + one + " & wait)").c_str()), 0);
  // Each event appears exactly once despite the concurrent imports.
  EXPECT_EQ(t.read(t.data("mess.dat")).size(), 3000u);

  // An action of our own export comes with --with-actions only, and the summary names what it runs.
  test::TempRoot from, to;
  // A record that carries an action: a program path and its arguments after the text.
  from.write(from.data("mess.dat"), {test::Record("4", "2|", "11|01.03.2027|00:00", "22|06:00", "backup") + kSep3 +
                                     "P" + kSep2 + "/usr/bin/rsync|-a /home /mnt"});
  const std::string file = from.root() + "out.ics";
  ASSERT_EQ(Messctl("export-ics --root " + from.root() + " --user " + from.user() + " --output " + file).status,
            0);
  const std::string into = "import-ics --root " + to.root() + " --user " + to.user() + " " + file;
  // The dry run, without --with-actions, still counts the event.
  EXPECT_EQ(Messctl(into + " --dry-run").out, "добавилось бы 1, пропущено 0, уже были 0\n");
  const ToolRun r = Messctl(into + " --with-actions");
  // With --with-actions the summary says what will run, with the program and each argument quoted.
  EXPECT_NE(r.out.find("будет запускать: krav-"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("программу \"/usr/bin/rsync\" с аргументами \"-a\" \"/home\" \"/mnt\""), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("добавлено 1, пропущено 0"), std::string::npos);
  // The imported store equals the source line for line, action included.
  EXPECT_EQ(to.read(to.data("mess.dat")), from.read(from.data("mess.dat")));
}

}  // namespace
}  // namespace krav
