// What the stand-in shell makes of each window message.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>

#include <QCoreApplication>
#include <QStringList>

#include "engine/text.h"
#include "host/shell_host.h"
#include "host/speech.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "support.h"

namespace krav::host {
namespace {

class HostMessages : public ::testing::Test {
 protected:
  test::TempRoot t;
  QStringList events;
  ShellHost host{t.root()};
  // SetUp runs before each test. Qt allows one QCoreApplication per process, so it is made only
  // once; argc and argv are static because the application keeps using them after this call. The
  // Active user is written first so the host finds that user's data directory, and each signal
  // becomes one line of events, which a test then checks with events.last().
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Users", "Active", t.user()));
    QObject::connect(&host, &ShellHost::logLine, [this](const QString& l) { events << "log " + l; });
    QObject::connect(&host, &ShellHost::playSound, [this](const QString& p) { events << "play " + p; });
    QObject::connect(&host, &ShellHost::speak, [this](const QString& s) { events << "speak " + s; });
    // Only the count of presented reminders is kept; tests that need their fields read
    // host.reminders().
    QObject::connect(&host, &ShellHost::present, [this](const std::vector<Reminder>& r) {
      events << QStringLiteral("present %1").arg(r.size());
    });
  }
};

// Message 8125 takes Media/Subfile relative to the root and turns its backslash into a slash:
// "Snd\\a.wav" is played as root + "Snd/a.wav". A file that is not there is logged and not played.
TEST_F(HostMessages, SoundIsResolvedFromTheRoot) {
  ForceDir(t.root() + "Snd");
  EXPECT_TRUE(SaveBytes(t.root() + "Snd/a.wav", "RIFF"));
  EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Media", "Subfile", "Snd\\a.wav"));
  host.handleMessage(8125, 0, 0);
  EXPECT_EQ(events.last(), "play " + QString::fromStdString(t.root()) + "Snd/a.wav");
  EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Media", "Subfile", "Snd\\missing.wav"));
  host.handleMessage(8125, 0, 0);
  EXPECT_TRUE(events.last().startsWith("log no sound file"));
}

// What the host says is kept in the root's shellhost.log, with its time,
// where a person can read it after the fact; the log stays small.
TEST_F(HostMessages, ItsLinesAreKeptInALogThatStaysSmall) {
  host.handleMessage(8125, 0, 0);  // no sound file: said
  std::string log;
  ASSERT_TRUE(LoadBytes(t.root() + "shellhost.log", log));
  EXPECT_NE(log.find("no sound file"), std::string::npos) << log;
  EXPECT_EQ(log.find("plugin CheckIf"), std::string::npos);
  const std::string file = t.root() + "bounded.log";
  // 2000 lines of about 11 bytes each, with CRLF, make some 22000 bytes, far above the 4096 bound.
  // Older lines are dropped whole, so the file starts at a line's start and still holds the newest
  // line. The 16 bytes of slack allow for the line being written.
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(AppendBoundedLogLine(file, "line " + std::to_string(i), 4096));
  ASSERT_TRUE(LoadBytes(file, log));
  EXPECT_LE(log.size(), 4096u + 16);
  EXPECT_EQ(log.substr(0, 5), "line ");  // whole lines only
  EXPECT_NE(log.find("line 1999\r\n"), std::string::npos);
}

TEST_F(HostMessages, SpeaksTheDescriptionOfAnOccurrenceTail) {
  // Message 12086 reads Speak/Text, splits it on kSep4 and speaks its second field. A text with no
  // separator is spoken whole, and an empty one is not spoken.
  const std::string tail =
      std::string("08.12.2026 14:35") + kSep4 + Ru("Позвонить маме") + kSep4 + "0" + kSep4 + "/x";
  EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Speak", "Text", tail));
  host.handleMessage(12086, 0, 0);
  EXPECT_EQ(events.last(), "speak Позвонить маме");
  EXPECT_EQ(SpokenText(Ru("Просто текст")), "Просто текст");
  EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Speak", "Text", ""));
  events.clear();
  host.handleMessage(12086, 0, 0);
  EXPECT_FALSE(events.filter("speak").size());
}

TEST_F(HostMessages, PresentsAcknowledgesAndPostpones) {
  // a is a kind-3 record with date and time. b is kind 2 with a date only, and its text holds
  // kSep1 before an amount, which the reminder shows as a tab.
  const std::string a = test::Join({test::Join({"3", "08.12.2026 14:35"}, kSep3), "one", "0", "/p"}, kSep4);
  const std::string b = test::Join(
      {test::Join({"2", "08.12.2026 "}, kSep3), std::string("two") + kSep1 + "1 000.00", "1", "/p"}, kSep4);
  t.write(t.data("mess-now.dat"), {a, b});
  // Message 1034 with 513 as its last argument reads mess-now.dat and presents its lines in file
  // order.
  host.handleMessage(1034, 0, 513);
  EXPECT_EQ(events.last(), "present 2");
  const auto list = host.reminders();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].when, "08.12.2026 14:35");
  EXPECT_EQ(list[1].when, "08.12.2026");
  EXPECT_EQ(list[1].description, "two\t1 000.00");

  // Without the plug-in nothing writes the new record: the reminder stays due.
  EXPECT_FALSE(host.postpone(1, 2, 15));
  EXPECT_EQ(t.read(t.data("mess-now.dat")), (Lines{a, b}));
  EXPECT_TRUE(events.filter("postpone failed").size());
  EXPECT_EQ(ReadIniString(t.root() + "krav2000.ini", "Voza", "Text", ""), "two");
  EXPECT_EQ(ReadIniString(t.root() + "krav2000.ini", "Voza", "Hour", ""), "2");
  EXPECT_EQ(ReadIniString(t.root() + "krav2000.ini", "Voza", "Min", ""), "15");
  EXPECT_FALSE(host.postpone(5, 0, 5));  // no such reminder: nothing
  EXPECT_EQ(t.read(t.data("mess-now.dat")).size(), 2u);
  host.acknowledge();
  EXPECT_FALSE(FileExists(t.data("mess-now.dat")));
}

// The host with the built plug-in in its root.
class HostWithPlugIn : public HostMessages {
 protected:
  // The plug-in fixture gives each test its own runtime directory under the root, so lock files
  // are not shared between tests. TearDown stops the host before that variable is removed.
  QStringList failures;
  void SetUp() override {
    HostMessages::SetUp();
    ::setenv("KRAV_RUNTIME_DIR", (t.root() + "run").c_str(), 1);
    std::filesystem::copy_file(std::string(KRAV_BUILD_DIR) + "/plugin/libdorvik.so", t.root() + "libdorvik.so");
    QObject::connect(&host, &ShellHost::failure, [this](const QString& m) { failures << m; });
    ASSERT_TRUE(host.start());
  }
  void TearDown() override {
    host.stop();
    ::unsetenv("KRAV_RUNTIME_DIR");
  }
};

const std::string kDue = test::Join({test::Join({"3", "08.12.2026 14:35"}, kSep3), "tea", "0", "/p"}, kSep4);

TEST_F(HostWithPlugIn, PostponingMovesTheReminderIntoTheStore) {
  t.write(t.data("mess.dat"), {"keep"});
  t.write(t.data("mess-now.dat"), {kDue});
  // Postpones reminder 0 by one hour. The new record is appended after "keep", and its text is the
  // fourth kSep3 field.
  ASSERT_TRUE(host.postpone(0, 1, 0));
  EXPECT_TRUE(failures.isEmpty());
  EXPECT_FALSE(FileExists(t.data("mess-now.dat")));
  const Lines store = t.read(t.data("mess.dat"));
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(GetField(store[1], kSep3, 3), "tea");
}

TEST_F(HostWithPlugIn, ATextWithBlanksAtItsEndsIsPostponedOnceAndExactly) {
  const std::string text = "  tea\t";
  const std::string due = test::Join({test::Join({"3", "08.12.2026 14:35"}, kSep3), text, "0", "/p"}, kSep4);
  t.write(t.data("mess.dat"), {"keep"});
  t.write(t.data("mess-now.dat"), {due});
  // Blanks and the tab at the text's ends must reach the store unchanged. Exactly one record is
  // added.
  ASSERT_TRUE(host.postpone(0, 0, 30));
  EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
  EXPECT_FALSE(FileExists(t.data("mess-now.dat")));
  const Lines store = t.read(t.data("mess.dat"));
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(GetField(store[1], kSep3, 3), text);
}

// The plug-in has its own clock (the real one): the test runs in one real minute.
TEST_F(HostWithPlugIn, ARestartInTheSameMinuteDoesNotFireItAgain) {
  // The fixture's host is stopped so that only the two hosts below act in this minute.
  host.stop();
  while (std::fmod(Now() * 86400.0, 60.0) > 45.0) QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  const DateTime now = Now();
  t.write(t.data("mess.dat"), {test::Record("3", "1|" + DateToText(now), "", "22|" + TimeToText(now), "now")});
  RemoveFile(t.root() + "Temp/shellhost.poll");  // the fixture's host polled in this minute too
  {
    ShellHost first(t.root());
    ASSERT_TRUE(first.start());  // InitIf acts at once: the reminder is due
    first.stop();
  }
  ASSERT_EQ(t.read(t.data("mess-now.dat")).size(), 1u);
  ShellHost second(t.root());
  QStringList log;
  QObject::connect(&second, &ShellHost::logLine, [&](const QString& l) { log << l; });
  ASSERT_TRUE(second.start());
  // Ten polls, still within the same minute, must not fire the reminder a second time.
  for (int i = 0; i < 10; ++i) second.poll();
  EXPECT_EQ(t.read(t.data("mess-now.dat")).size(), 1u);
  EXPECT_TRUE(log.contains("this minute was handled before the restart: the plug-in starts in the next one"));
  EXPECT_TRUE(log.filter("plugin InitIf").isEmpty());
  EXPECT_FALSE(second.postpone(0, 0, 5));  // told, not tried: the plug-in is not started yet
  EXPECT_EQ(t.read(t.data("mess-now.dat")).size(), 1u);
  second.stop();
}

TEST_F(HostWithPlugIn, APostponementThatCannotBeStoredLeavesTheReminderDue) {
  // A full disk: no file may grow past the store's present size.
  const Lines big(200, std::string(100, 'x'));
  t.write(t.data("mess.dat"), big);
  t.write(t.data("mess-now.dat"), {kDue});
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // SIGXFSZ would otherwise end the test process when a write passes the limit. Ignored, the write
  // fails instead, and the host has to report that.
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit full = old;
  // 200 * 102 = 20400 bytes is the size of the store already written, so appending one more record
  // goes past the limit. The limit and the handler are restored before any check, so a failing
  // check cannot leave them in place.
  full.rlim_cur = 200 * 102;
  ::setrlimit(RLIMIT_FSIZE, &full);
  const bool ok = host.postpone(0, 1, 0);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previous);

  EXPECT_FALSE(ok);
  // Both files are left exactly as they were: the reminder stays due and the store gains nothing.
  EXPECT_EQ(t.read(t.data("mess-now.dat")), Lines{kDue});
  EXPECT_EQ(t.read(t.data("mess.dat")), big);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].startsWith("Напоминание не отложено")) << failures[0].toStdString();
}

// This test does not use the fixture, so it makes the Qt application itself, and no host is
// started before the file is damaged.
TEST(HostStart, ADamagedSettingsFileIsLeftAsItIsAndTheHostDoesNotStart) {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  test::TempRoot t;
  ::setenv("KRAV_RUNTIME_DIR", (t.root() + "run").c_str(), 1);
  const std::string ini = t.root() + "krav2000.ini";
  // The length is given because the literal holds a zero byte, where a char* constructor would
  // stop. The 36 bytes end after "[Main]\r\n", so the Handle line is left out.
  const std::string damaged = std::string("[Users]\r\nActive=\x01\x02\0garbage\r\n[Main]\r\nHandle=5\r\n", 36);
  EXPECT_TRUE(SaveBytes(ini, damaged));
  {
    ShellHost host(t.root());
    QStringList log;
    QObject::connect(&host, &ShellHost::logLine, [&](const QString& l) { log << l; });
    EXPECT_FALSE(host.start());
    // The host must refuse to start and log the word "damaged". It must not rewrite the file: its
    // bytes are compared after the host is gone.
    EXPECT_TRUE(log.join('\n').contains("damaged")) << log.join('\n').toStdString();
  }
  std::string bytes;
  EXPECT_TRUE(LoadBytes(ini, bytes));
  EXPECT_EQ(bytes, damaged);
  ::unsetenv("KRAV_RUNTIME_DIR");
}

TEST(Speech, AReminderTextNeverBecomesAnOptionOfEspeak) {
  test::TempRoot t;
  // A stand-in espeak-ng that writes its arguments down.
  const std::string bin = t.root() + "bin", out = t.root() + "args.txt";
  ForceDir(bin);
  // The script writes its arguments one per line to a .part file and then renames it. The file
  // being read therefore always holds the whole list.
  EXPECT_TRUE(SaveBytes(bin + "/espeak-ng", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + out +
                                                ".part && mv " + out + ".part " + out + "\n"));
  ::chmod((bin + "/espeak-ng").c_str(), 0755);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":" + path).c_str(), 1);
  const std::string victim = t.root() + "victim";
  EXPECT_TRUE(SaveBytes(victim, "precious"));
  // A text that begins with "--phonout=" would be read as an option that writes to the named file.
  // The expected arguments show "--" placed before the text, so espeak-ng takes it as text to
  // speak.
  const bool started = Spawn(EspeakCommand("--phonout=" + victim));
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(started);
  std::string args;
  // Polls every 10 ms, at most 500 times (five seconds), because the spawned process runs on its
  // own.
  for (int i = 0; i < 500 && !LoadBytes(out, args); ++i) ::usleep(10000);
  EXPECT_EQ(args, "-v\nru\n--\n--phonout=" + victim + "\n");
  std::string bytes;
  EXPECT_TRUE(LoadBytes(victim, bytes));
  EXPECT_EQ(bytes, "precious");
}

TEST_F(HostMessages, ShellCommandsComeFromHotKeys) {
  const std::string out = t.root() + "ran.txt";
  // Each HotKeys entry is name, command, number and command line, and entries are separated by
  // ';'. Message 1024 + n runs the entry numbered n. Entry 12 runs test_argdump, which writes "ok"
  // to ran.txt.
  EXPECT_TRUE(SaveBytes(t.root() + "programs.ini", "[HotKeys]\nA=Calc,calc,1,no-such-program;Dump,x,12," +
                                                       std::string(KRAV_TEST_BIN_DIR) + "/test_argdump " + out +
                                                       " ok\n"));
  host.handleMessage(1024 + 12, 0, 0);
  EXPECT_TRUE(events.last().startsWith("log shell command 12: "));
  std::string bytes;
  for (int i = 0; i < 500 && !LoadBytes(out, bytes); ++i) ::usleep(10000);
  EXPECT_EQ(bytes, "ok\n");
  host.handleMessage(1024 + 1, 0, 0);
  EXPECT_EQ(events.last(), "log shell command 1 could not be started");
  // No entry is numbered 7, so nothing is started and the host only logs the message.
  host.handleMessage(1024 + 7, 0, 0);
  EXPECT_EQ(events.last(), "log shell command 7 names nothing to run");
}

}  // namespace
}  // namespace krav::host
