// The synchronisation against a server that misbehaves (the tests' own, on
// 127.0.0.1): a pass cut short at any request, answers that are too large or
// forge the state, texts meant for the terminal, files that would block.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "engine/text.h"
#include "host/sync_runner.h"
#include "misbehaving_server.h"
#include "platform/encoding.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "shell/paths.h"
#include "support.h"
#include "sync/caldav.h"
#include "sync/events.h"
#include "sync/http.h"
#include "sync/pass.h"
#include "sync/server_text.h"
#include "sync/settings.h"
#include "sync/state.h"

namespace krav {
namespace {

using sync::PassResult;

constexpr const char* kLogin = "anna";
constexpr const char* kPassword = "s3cret-pass";

std::string Daily(const std::string& text) {
  return test::Record("3", "2", "11|01.12.2026|00:00", "22|09:00", Ru(text));
}

// A data directory set up to synchronise with the test server, for a pass
// in this process or for messctl.
class Root {
 public:
  Root(const test::MisbehavingServer& server, const std::string& user = "u") : t_(user) {
    settings_.url = server.url();
    settings_.login = kLogin;
    const std::string ini = shell::UserSettingsFile(t_.dataDir());
    EXPECT_TRUE(WriteIniString(ini, "Sync", "Url", settings_.url));
    EXPECT_TRUE(WriteIniString(ini, "Sync", "Login", kLogin));
    t_.write(t_.data("sync.pass"), {kPassword});
    EXPECT_EQ(::chmod(t_.data("sync.pass").c_str(), 0600), 0);
  }
  const test::TempRoot& t() const { return t_; }
  std::string dir() const { return t_.dataDir(); }
  Lines store() const { return t_.read(t_.data("mess.dat")); }
  void setStore(const Lines& lines) const { t_.write(t_.data("mess.dat"), lines); }
  PassResult pass() const { return sync::RunPass(t_.root(), t_.user(), settings_, kPassword, false); }
  // messctl-full sync as a child process; its pid goes to `pid` while it runs.
  int messctl(std::atomic<pid_t>* pid = nullptr) const {
    const std::string program = std::string(KRAV_BUILD_DIR) + "/tools/messctl-full";
    const pid_t child = ::fork();
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(program.c_str(), program.c_str(), "sync", "--root", t_.root().c_str(), "--user", t_.user().c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid) *pid = child;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (pid) *pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

 private:
  test::TempRoot t_;
  sync::SyncSettings settings_;
};

// The records the server's events give, sorted.
Lines ServerRecords(const test::MisbehavingServer& server) {
  Lines records;
  for (const auto& [href, body] : server.events()) records.push_back(sync::RecordOfEvent(body).record);
  std::sort(records.begin(), records.end());
  return records;
}

Lines Sorted(Lines lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

class SyncHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/krav-no-bus", 1);
    ASSERT_TRUE(server_.failure().empty()) << server_.failure();
  }
  test::FixedClock clock_{MakeDateTime(2026, 12, 9, 12, 0)};
  test::MisbehavingServer server_;
};

Lines Reminders(int n) {
  Lines lines;
  for (int i = 0; i < n; ++i) lines.push_back(Daily("Напоминание " + std::to_string(i + 1)));
  return lines;
}

// A first pass killed right after the server took in each of its requests
// in turn, then a pass to the end: every reminder is on the server once and
// in the store once.
TEST_F(SyncHostile, AFirstPassKilledAfterAnyRequestLosesNothing) {
  const Lines reminders = Reminders(20);
  int requestsOfAPass = 0;
  {
    Root whole(server_, "whole");
    whole.setStore(reminders);
    const int before = server_.requestCount();
    ASSERT_EQ(whole.messctl(), 0);
    requestsOfAPass = server_.requestCount() - before;
    ASSERT_EQ(ServerRecords(server_), Sorted(reminders));
  }
  ASSERT_GE(requestsOfAPass, 21);
  for (int k = 1; k <= requestsOfAPass; ++k) {
    SCOPED_TRACE("killed after request " + std::to_string(k));
    server_.clearEvents();
    Root root(server_);
    root.setStore(reminders);
    std::atomic<pid_t> pid{0};
    const int killAt = server_.requestCount() + k;
    server_.setAfter([&](const test::HttpRequest& r) {
      if (r.number == killAt && pid.load() > 0) ::kill(pid.load(), SIGKILL);
    });
    EXPECT_EQ(root.messctl(&pid), -SIGKILL);
    server_.setAfter(nullptr);
    const PassResult r = root.pass();
    ASSERT_EQ(r.status, PassResult::Done) << r.error;
    EXPECT_EQ(ServerRecords(server_), Sorted(reminders));
    EXPECT_EQ(Sorted(root.store()), Sorted(reminders));
    EXPECT_EQ(root.pass().counts.puts, 0) << "a third pass has nothing left to send";
  }
}

// The same with the server gone from each request on, before or after
// taking that request in (the pass fails): nothing unsent is taken for
// deleted on the server.
TEST_F(SyncHostile, AServerGoneAtAnyRequestLosesNothing) {
  const Lines reminders = Reminders(6);
  for (const bool takeIn : {false, true}) {
    for (int k = 1; k <= 7; ++k) {
      SCOPED_TRACE("gone from request " + std::to_string(k) + (takeIn ? ", taken in" : ""));
      server_.clearEvents();
      Root root(server_);
      root.setStore(reminders);
      const int goneFrom = server_.requestCount() + k;
      server_.setHook([&](const test::HttpRequest& r) -> std::optional<test::HttpAnswer> {
        if (r.number < goneFrom) return std::nullopt;
        test::HttpAnswer a;
        a.drop = true;
        a.takeIn = takeIn && r.number == goneFrom;
        return a;
      });
      EXPECT_EQ(root.pass().status, PassResult::ServerFailed);
      server_.setHook(nullptr);
      ASSERT_EQ(root.pass().status, PassResult::Done);
      EXPECT_EQ(ServerRecords(server_), Sorted(reminders));
      EXPECT_EQ(Sorted(root.store()), Sorted(reminders));
      Lines trash;
      ASSERT_TRUE(LoadLinesForUpdate(shell::TrashFile(root.dir()), trash));
      EXPECT_TRUE(trash.empty());
    }
  }
}

// An answer of a few bytes that would expand to gigabytes, and one larger
// than the limit, are refused whole with nothing changed.
TEST_F(SyncHostile, EntitiesAndOversizedAnswersAreRefused) {
  Root root(server_);
  root.setStore({Daily("Зарядка")});
  ASSERT_EQ(root.pass().status, PassResult::Done);
  const Lines state = root.t().read(sync::StateFile(root.dir()));
  std::string entities = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"" + std::string(4000, 'x') +
                         "\">]><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>";
  for (int i = 0; i < 20000; ++i) entities += "&a;";
  entities += "</d:href></d:response></d:multistatus>";
  std::string answer;
  server_.setHook([&](const test::HttpRequest& r) -> std::optional<test::HttpAnswer> {
    if (r.method != "PROPFIND") return std::nullopt;
    return test::HttpAnswer{207, {}, answer};
  });
  for (const std::string& body : {entities, std::string(sync::kMaxAnswerBytes + 1, ' ')}) {
    answer = body;
    const PassResult r = root.pass();
    EXPECT_EQ(r.status, PassResult::ServerFailed);
    EXPECT_FALSE(r.storeWritten);
    EXPECT_EQ(root.store(), (Lines{Daily("Зарядка")}));
    EXPECT_EQ(root.t().read(sync::StateFile(root.dir())), state);
  }
  sync::Multistatus m;
  EXPECT_FALSE(sync::ParseMultistatus(entities, m));
  EXPECT_NE(m.refused.find("DOCTYPE"), std::string::npos);
}

// A listing whose ETag or href would write lines of its own into the state,
// or point elsewhere, is refused; the state stays as it was, and no request
// ever reaches another address.
TEST_F(SyncHostile, ServerTextsCannotForgeTheStateOrTakeThePasswordElsewhere) {
  test::MisbehavingServer elsewhere;
  Root root(server_);
  root.setStore({Daily("Зарядка"), Daily("Ёлка")});
  ASSERT_EQ(root.pass().status, PassResult::Done);
  const Lines state = root.t().read(sync::StateFile(root.dir()));
  const std::string forged = "\"1\"\r\nevil\t" + elsewhere.url() + "x.ics\t\"9\"\t-\t";
  for (const std::string& item :
       {"<d:href>/cal/a.ics</d:href><d:propstat><d:prop><d:getetag>" + forged + "</d:getetag>",
        std::string("<d:href>/cal/a\tb.ics</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag>")}) {
    server_.setHook([&](const test::HttpRequest& r) -> std::optional<test::HttpAnswer> {
      if (r.method != "PROPFIND") return std::nullopt;
      return test::HttpAnswer{207,
                              {},
                              "<d:multistatus xmlns:d=\"DAV:\"><d:response>" + item +
                                  "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                                  "</d:multistatus>"};
    });
    const PassResult r = root.pass();
    EXPECT_EQ(r.status, PassResult::ServerFailed);
    EXPECT_NE(r.error.find("не принят"), std::string::npos) << r.error;
    EXPECT_EQ(root.t().read(sync::StateFile(root.dir())), state);
  }
  server_.setHook(nullptr);

  // A state forged by hand (or by an older program): refused before any request.
  Lines bad = state;
  bad.push_back("evil\t" + elsewhere.url() + "x.ics\t\"9\"\t-\t" + sync::EncodeLine(Daily("Ёлка")));
  root.t().write(sync::StateFile(root.dir()), bad);
  const int before = server_.requestCount();
  const PassResult r = root.pass();
  EXPECT_EQ(r.status, PassResult::LocalFailed);
  EXPECT_NE(r.error.find("повреждён в строке 4"), std::string::npos) << r.error;
  EXPECT_EQ(server_.requestCount(), before);
  EXPECT_EQ(elsewhere.requestCount(), 0);

  // Whatever asks, the client of a calendar sends nothing to another origin.
  sync::HttpClient http(kLogin, kPassword, false);
  sync::CalendarCollection calendar(http, server_.url());
  std::string body, etag, error;
  EXPECT_EQ(calendar.get(elsewhere.url() + "x.ics", body, etag, error), sync::Outcome::Gone);
  EXPECT_EQ(http.request("GET", elsewhere.url() + "x.ics", {}).status, 0);
  EXPECT_EQ(elsewhere.requestCount(), 0);
  for (const auto& req : server_.requests()) EXPECT_EQ(req.host, server_.origin().substr(7));
}

// A tab or an escape in an event's UID or title: the event is not taken, the
// state still loads, and what is told shows the control characters escaped.
TEST_F(SyncHostile, ControlCharactersFromTheServerAreNeitherKeptNorPrinted) {
  Root root(server_);
  auto event = [](const std::string& uid, const std::string& summary, const std::string& rule) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20261210T100000\r\n" + rule + "SUMMARY:" + summary +
           "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  };
  server_.putEvent("/cal/tab.ics", event("a\tb", "Вкладка", ""));
  server_.putEvent("/cal/esc.ics", event("esc-1", "\x1b]0;взлом\x07" + std::string(5000, 'z'),
                                         "RRULE:FREQ=MONTHLY;BYDAY=MO;BYSETPOS=1\r\n"));
  server_.putEvent("/cal/ok.ics", event("ok-1", "Обычное", ""));
  const PassResult r = root.pass();
  ASSERT_EQ(r.status, PassResult::Done) << r.error;
  EXPECT_EQ(r.counts.gotNew, 1);
  sync::SyncState state;
  std::string error;
  ASSERT_TRUE(sync::LoadState(root.dir(), state, error)) << error;
  EXPECT_EQ(root.pass().status, PassResult::Done);
  ASSERT_EQ(r.notes.size(), 2u);
  for (const auto& note : r.notes) {
    EXPECT_EQ(note.find('\x1b'), std::string::npos) << note;
    EXPECT_EQ(note.find('\t'), std::string::npos) << note;
    EXPECT_LT(note.size(), 1200u);
  }
  EXPECT_EQ(sync::Shown("a\x1b[2Jb"), "a\\x1b[2Jb");
  EXPECT_EQ(sync::Shown("ёж", 3), "ё…") << "cut at a character's boundary";
  EXPECT_EQ(sync::Shown("x\xc2\x9by"), "x\\xc2\\x9by") << "a C1 control in UTF-8";
  EXPECT_EQ(sync::Shown(std::string("\xc2\x00\x1b", 3)), "\xc2\\x00\\x1b") << "a broken sequence hides nothing";
}

// An interval goes to the server as the exact rule of its step, and one that
// has none is not sent, with the reason told.
TEST(SyncEvents, AnIntervalIsSentAsItsExactRuleOrNotAtAll) {
  const struct {
    const char* step;
    const char* rule;
  } cases[] = {{"6|30|0|0", "FREQ=DAILY;INTERVAL=30"},    {"6|0|10|0", "FREQ=HOURLY;INTERVAL=10"},
               {"6|0|1|30", "FREQ=MINUTELY;INTERVAL=90"}, {"6|25|0|0", "FREQ=DAILY;INTERVAL=25"},
               {"6|30|1|0", "FREQ=HOURLY;INTERVAL=721"},  {"6|22|18|7", "FREQ=MINUTELY;INTERVAL=32767"}};
  for (const auto& c : cases) {
    std::string why;
    const std::string record = test::Record("3", c.step, "11|01.12.2026|09:30", "", "i");
    const std::string text = sync::EventText(record, "u", why);
    EXPECT_NE(text.find("RRULE:" + std::string(c.rule) + "\r\n"), std::string::npos) << c.step << "\n" << text;
    EXPECT_EQ(sync::RecordOfEvent(text).record, record) << c.step;
  }
  std::string why;
  EXPECT_TRUE(sync::EventText(test::Record("3", "6|30|0|1", "11|01.12.2026|09:30", "", "i"), "u", why).empty());
  EXPECT_NE(why.find("32767"), std::string::npos) << why;
}

// A named pipe or a device in place of a file is refused at once, with the
// file named where a person is told.
TEST(SyncFiles, NamedPipesAndDevicesAreRefusedWithoutWaiting) {
  test::TempRoot t;
  const std::string fifo = t.data("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string bytes;
  EXPECT_FALSE(LoadBytes(fifo, bytes));
  EXPECT_FALSE(LoadBytesForUpdate(fifo, bytes));
  EXPECT_FALSE(LoadBytes("/dev/zero", bytes));
  EXPECT_FALSE(AppendLogLine(fifo, "x"));
  EXPECT_FALSE(FileLock(fifo, 100).held());

  ASSERT_EQ(::mkfifo(sync::PasswordFile(t.dataDir()).c_str(), 0600), 0);
  std::string password, error;
  EXPECT_FALSE(sync::ReadPasswordFile(t.dataDir(), password, error));
  EXPECT_NE(error.find("sync.pass"), std::string::npos) << error;

  ASSERT_EQ(::mkfifo(sync::StateFile(t.dataDir()).c_str(), 0600), 0);
  sync::SyncState state;
  EXPECT_FALSE(sync::LoadState(t.dataDir(), state, error));
  EXPECT_NE(error.find("sync.state"), std::string::npos) << error;
}

// A password file longer than a password is refused, never cut.
TEST(SyncFiles, ALongPasswordFileIsRefused) {
  test::TempRoot t;
  const std::string path = sync::PasswordFile(t.dataDir());
  std::string password, error;
  for (const std::size_t size : {sync::kMaxPasswordBytes, sync::kMaxPasswordBytes + 1}) {
    ASSERT_TRUE(SaveBytes(path, std::string(size, 'p'), Flush::Now));
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    error.clear();
    const bool ok = sync::ReadPasswordFile(t.dataDir(), password, error);
    EXPECT_EQ(ok, size <= sync::kMaxPasswordBytes) << size;
    if (ok) EXPECT_EQ(password.size(), size);
    else EXPECT_NE(error.find("sync.pass"), std::string::npos);
  }
}

}  // namespace
}  // namespace krav

namespace krav {
namespace {

using sync::PassOptions;
using sync::UndoneItem;

std::string EventOf(const std::string& record, const std::string& uid) {
  std::string why;
  const std::string text = sync::EventText(record, uid, why);
  EXPECT_FALSE(text.empty()) << why;
  return text;
}

PassResult PassWith(const Root& root, PassOptions::Unmatched unmatched, bool confirm = false) {
  PassOptions options;
  options.unmatched = unmatched;
  options.confirmDeletions = confirm;
  return sync::RunPass(
      root.t().root(), root.t().user(),
      [&] {
        sync::SyncSettings s;
        std::string error;
        EXPECT_TRUE(sync::ReadSyncSettings(root.dir(), s, error)) << error;
        return s;
      }(),
      kPassword, options);
}

std::vector<UndoneItem::Kind> Kinds(const std::vector<UndoneItem>& items) {
  std::vector<UndoneItem::Kind> kinds;
  for (const auto& i : items) kinds.push_back(i.kind);
  return kinds;
}

// A device with an old copy of the store, first synchronised with a calendar
// that has events: what matches no event is listed, not sent, until the
// person sends it, keeps it here only, or moves it to the trash.
TEST_F(SyncHostile, AFirstPassAgainstACalendarWithEventsSendsNothingUnmatched) {
  const Lines known = {Daily("Зарядка"), Daily("Ёлка")};
  auto putKnown = [&] {
    for (std::size_t i = 0; i < known.size(); ++i)
      server_.putEvent("/cal/known-" + std::to_string(i) + ".ics", EventOf(known[i], "id-" + std::to_string(i)));
  };
  putKnown();
  const std::string deletedElsewhere = Daily("Удалена на телефоне");
  using U = PassOptions::Unmatched;
  for (const U choice : {U::Send, U::KeepHere, U::Trash}) {
    SCOPED_TRACE(static_cast<int>(choice));
    Root root(server_);
    root.setStore({known[0], known[1], deletedElsewhere});
    PassResult r = PassWith(root, U::Ask);
    ASSERT_EQ(r.status, PassResult::Done) << r.error;
    EXPECT_EQ(r.counts.puts, 0);
    ASSERT_EQ(Kinds(r.undone), std::vector<UndoneItem::Kind>{UndoneItem::Kind::Unmatched});
    EXPECT_EQ(r.undone[0].key, deletedElsewhere);
    EXPECT_EQ(r.fresh.size(), 1u);
    r = PassWith(root, U::Ask);
    EXPECT_EQ(r.undone.size(), 1u) << "still listed";
    EXPECT_TRUE(r.fresh.empty()) << "told once";
    EXPECT_EQ(r.counts.puts, 0);

    r = PassWith(root, choice);
    ASSERT_EQ(r.status, PassResult::Done) << r.error;
    EXPECT_TRUE(r.undone.empty());
    EXPECT_FALSE(FileExists(sync::UndoneFile(root.dir())));
    EXPECT_EQ(server_.events().size(), choice == U::Send ? 3u : 2u);
    const bool kept = choice != U::Trash;
    EXPECT_EQ(Sorted(root.store()), Sorted(kept ? Lines{known[0], known[1], deletedElsewhere} : known));
    Lines trash;
    ASSERT_TRUE(LoadLinesForUpdate(shell::TrashFile(root.dir()), trash));
    EXPECT_EQ(trash.size(), kept ? 0u : 1u);
    r = PassWith(root, U::Ask);
    EXPECT_EQ(r.counts.puts, 0);
    EXPECT_TRUE(r.undone.empty());
    server_.clearEvents();
    putKnown();
  }
}

// messctl lists what is undone and exits 3; an event the planner cannot
// hold stays listed while it is there, and a server that refuses every
// write is named, not counted as success.
TEST_F(SyncHostile, WhatAPassLeavesUndoneIsListedAndMessctlExits3) {
  server_.putEvent(
      "/cal/odd.ics",
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:odd-1\r\n"
      "DTSTAMP:20261201T000000Z\r\nDTSTART:20261210T100000\r\n"
      "RRULE:FREQ=MONTHLY;BYDAY=MO,TU;BYSETPOS=-1\r\nSUMMARY:Отчёт\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  Root root(server_);
  EXPECT_EQ(root.messctl(), 3);
  std::vector<UndoneItem> undone;
  std::string error;
  ASSERT_TRUE(sync::LoadUndone(root.dir(), undone, error)) << error;
  ASSERT_EQ(Kinds(undone), std::vector<UndoneItem::Kind>{UndoneItem::Kind::EventNotTaken});
  EXPECT_NE(undone[0].text.find("BYSETPOS"), std::string::npos) << undone[0].text;
  EXPECT_EQ(root.messctl(), 3) << "listed while the event is there";

  root.setStore({Daily("Новая")});
  server_.setHook([](const test::HttpRequest& r) -> std::optional<test::HttpAnswer> {
    if (r.method == "PUT") return test::HttpAnswer{412, {}, {}};
    return std::nullopt;
  });
  PassResult r = root.pass();
  ASSERT_EQ(r.status, PassResult::Done) << r.error;
  EXPECT_EQ(r.counts.sentNew, 0);
  EXPECT_EQ(Kinds(r.undone),
            (std::vector<UndoneItem::Kind>{UndoneItem::Kind::EventNotTaken, UndoneItem::Kind::Refused}));
  server_.setHook(nullptr);
  server_.clearEvents();
  EXPECT_EQ(root.messctl(), 0);
  EXPECT_FALSE(FileExists(sync::UndoneFile(root.dir())));
}

// A calendar emptied on the server: the pass that would move every record
// to the trash changes nothing until the deletions are confirmed.
TEST_F(SyncHostile, AMassDeletionWaitsForAConfirmation) {
  Root root(server_);
  const Lines reminders = Reminders(12);
  root.setStore(reminders);
  ASSERT_EQ(root.pass().status, PassResult::Done);
  const Lines state = root.t().read(sync::StateFile(root.dir()));
  auto events = server_.events();
  server_.clearEvents();
  using U = PassOptions::Unmatched;
  PassResult r = PassWith(root, U::Ask);
  ASSERT_EQ(r.status, PassResult::Done) << r.error;
  EXPECT_TRUE(r.held);
  EXPECT_EQ(Kinds(r.undone), std::vector<UndoneItem::Kind>{UndoneItem::Kind::MassDeletion});
  EXPECT_NE(r.undone[0].text.find("12 из 12"), std::string::npos) << r.undone[0].text;
  EXPECT_EQ(root.store(), reminders);
  EXPECT_EQ(root.t().read(sync::StateFile(root.dir())), state);
  EXPECT_EQ(root.messctl(), 3);
  EXPECT_EQ(root.store(), reminders);

  // Half or fewer, or ten or fewer, go without asking.
  auto putBack = [&](int n) {
    server_.clearEvents();
    for (auto it = events.begin(); it != events.end() && n-- > 0; ++it) server_.putEvent(it->first, it->second);
  };
  putBack(6);
  r = PassWith(root, U::Ask);
  EXPECT_FALSE(r.held);
  EXPECT_EQ(r.counts.gotDeleted, 6);
  ASSERT_EQ(root.pass().status, PassResult::Done);
  putBack(0);
  r = PassWith(root, U::Ask);
  EXPECT_FALSE(r.held) << "6 of 6";
  EXPECT_EQ(r.counts.gotDeleted, 6);

  root.setStore(reminders);
  ASSERT_EQ(root.pass().status, PassResult::Done);
  events = server_.events();
  putBack(1);
  EXPECT_TRUE(PassWith(root, U::Ask).held) << "11 of 12";
  r = PassWith(root, U::Ask, true);
  EXPECT_FALSE(r.held);
  EXPECT_EQ(r.counts.gotDeleted, 11);
  EXPECT_EQ(root.store().size(), 1u);
  EXPECT_TRUE(r.undone.empty());
}

}  // namespace
}  // namespace krav

namespace krav {
namespace {

// An event made by another program, edited here: only what the planner maps
// changes; its end, place, description, alarm and time zone stay.
TEST_F(SyncHostile, AnEditHereKeepsWhatAnotherProgramPutInTheEvent) {
  const std::string other =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n"
      "BEGIN:VTIMEZONE\r\nTZID:Europe/Moscow\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
      "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nTZNAME:MSK\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
      "BEGIN:VEVENT\r\nUID:other-7\r\nDTSTAMP:20261201T000000Z\r\nSEQUENCE:2\r\n"
      "DTSTART;TZID=Europe/Moscow:20261210T100000\r\nDTEND;TZID=Europe/Moscow:20261210T113000\r\n"
      "RRULE:FREQ=WEEKLY;BYDAY=TH\r\nSUMMARY:Планёрка\r\nLOCATION:Переговорная 3\r\n"
      "DESCRIPTION:Повестка в почте\r\n"
      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Скоро планёрка\r\nEND:VALARM\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  server_.putEvent("/cal/other-7.ics", other);
  Root root(server_);
  ASSERT_EQ(root.pass().counts.gotNew, 1);
  ASSERT_EQ(root.store().size(), 1u);
  const std::string record = root.store()[0];
  ASSERT_EQ(GetField(record, kSep3, 3), Ru("Планёрка"));

  // The title and the time changed here, as the record editor does it.
  std::string edited = record;
  const std::size_t title = edited.rfind(Ru("Планёрка"));
  edited.replace(title, Ru("Планёрка").size(), Ru("Планёрка у директора"));
  const std::size_t time = edited.find("10:00");
  ASSERT_NE(time, std::string::npos) << edited;
  edited.replace(time, 5, "11:00");
  root.setStore({edited});
  ASSERT_TRUE(sync::NoteReplacedRecord(root.dir(), record, edited));
  const PassResult r = root.pass();
  ASSERT_EQ(r.status, PassResult::Done) << r.error;
  EXPECT_EQ(r.counts.sentChanged, 1);
  const std::string sent = server_.events().at("/cal/other-7.ics");
  for (const char* kept :
       {"LOCATION:Переговорная 3", "DESCRIPTION:Повестка в почте", "TRIGGER:-PT15M", "BEGIN:VTIMEZONE",
        "DTSTART;TZID=Europe/Moscow:20261210T110000", "DTEND;TZID=Europe/Moscow:20261210T123000",
        "SUMMARY:Планёрка у директора", "SEQUENCE:3", "UID:other-7"})
    EXPECT_NE(sent.find(kept), std::string::npos) << kept << "\n" << sent;
  EXPECT_EQ(sync::RecordOfEvent(sent).record, edited);
  EXPECT_EQ(root.pass().counts.puts, 0) << "converged";
}

}  // namespace
}  // namespace krav

namespace krav {
namespace {

// A first pass sends a few requests at once, and one at a time once the
// server answers 429; a server that keeps answering 503 fails the pass with
// nothing lost.
TEST_F(SyncHostile, WritesGoAFewAtOnceAndFewerWhenTheServerAsks) {
  const Lines reminders = Reminders(16);
  Root root(server_);
  root.setStore(reminders);
  server_.setHook([](const test::HttpRequest& r) -> std::optional<test::HttpAnswer> {
    if (r.method == "PUT") std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return std::nullopt;
  });
  server_.resetInFlight();
  ASSERT_EQ(root.pass().counts.sentNew, 16);
  EXPECT_GE(server_.maxInFlight(), 2);
  EXPECT_LE(server_.maxInFlight(), 4);

  Root slow(server_, "slow");
  server_.clearEvents();
  slow.setStore(reminders);
  std::atomic<int> puts{0}, during{0}, mostLater{0};
  server_.setHook([&](const test::HttpRequest& r) -> std::optional<test::HttpAnswer> {
    if (r.method != "PUT") return std::nullopt;
    const int n = ++puts;
    if (n == 3) return test::HttpAnswer{429, {{"Retry-After", "1"}}, {}};
    // Well after the 429 (the writes under way then have ended): one at a time.
    const int now = ++during;
    if (n > 8) mostLater = std::max(mostLater.load(), now);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    --during;
    return std::nullopt;
  });
  PassResult r = slow.pass();
  ASSERT_EQ(r.status, PassResult::Done) << r.error;
  EXPECT_EQ(r.counts.sentNew, 16);
  EXPECT_EQ(mostLater, 1);
  EXPECT_EQ(ServerRecords(server_), Sorted(reminders));

  Root refused(server_, "refused");
  server_.clearEvents();
  refused.setStore(reminders);
  server_.setHook([](const test::HttpRequest& r) -> std::optional<test::HttpAnswer> {
    if (r.method == "PUT") return test::HttpAnswer{503, {}, {}};
    return std::nullopt;
  });
  r = refused.pass();
  EXPECT_EQ(r.status, PassResult::ServerFailed);
  EXPECT_NE(r.error.find("503"), std::string::npos) << r.error;
  server_.setHook(nullptr);
  ASSERT_EQ(refused.pass().status, PassResult::Done);
  EXPECT_EQ(ServerRecords(server_), Sorted(reminders));
  EXPECT_EQ(Sorted(refused.store()), Sorted(reminders));
}

}  // namespace
}  // namespace krav

namespace krav {
namespace {

// The application object the host's runner needs, made once.
void CoreApp() {
  static int argc = 1;
  static char name[] = "sync_hostile_test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// The host tells a new undone item once, however many passes list it.
TEST_F(SyncHostile, TheHostTellsAnUndoneItemOnce) {
  CoreApp();
  server_.putEvent("/cal/odd.ics",
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:odd-2\r\n"
                   "DTSTAMP:20261201T000000Z\r\nDTSTART:20261210T100000\r\n"
                   "RRULE:FREQ=MONTHLY;BYDAY=FR;BYSETPOS=-1\r\nSUMMARY:Отчёт\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  Root root(server_);
  host::SyncRunner runner(root.t().root(), [&] { return root.t().user(); });
  QStringList told;
  int done = 0;
  QObject::connect(&runner, &host::SyncRunner::undoneFound, [&](const QString& m) { told << m; });
  QObject::connect(&runner, &host::SyncRunner::passDone, [&](const sync::PassResult&) { ++done; });
  for (int n = 1; n <= 2; ++n) {
    ASSERT_TRUE(runner.passNow());
    QElapsedTimer t;
    t.start();
    while (done < n && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(done, n);
  }
  ASSERT_EQ(told.size(), 1);
  EXPECT_NE(told[0].indexOf(QStringLiteral("Отчёт")), -1) << told[0].toStdString();
  runner.stop();
}

}  // namespace
}  // namespace krav

namespace krav {
namespace {

// A host that stops while its pass is held by something a cancel cannot cut
// short (a keyring whose bus never answers) ends within moments; the pass,
// let go, reaches nothing of the runner when it ends.
TEST_F(SyncHostile, StoppingNeverWaitsOnAPassHeldElsewhere) {
  CoreApp();
  Root root(server_);
  root.setStore({Daily("Зарядка")});
  // A session bus that takes connections and never says a word.
  const std::string bus = root.t().root() + "bus";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", bus.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
  int done = 0;
  {
    host::SyncRunner runner(root.t().root(), [&] { return root.t().user(); });
    QObject::connect(&runner, &host::SyncRunner::passDone, [&](const sync::PassResult&) { ++done; });
    ASSERT_TRUE(runner.passNow());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QElapsedTimer t;
    t.start();
    runner.stop();
    EXPECT_LT(t.elapsed(), host::SyncRunner::kStopWaitMs + 1000);
  }
  // The bus goes: the pass let go ends on its own, and tells nobody.
  ::close(listener);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/krav-no-bus", 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  QCoreApplication::processEvents();
  EXPECT_EQ(done, 0);
  EXPECT_EQ(server_.requestCount(), 0);
}

}  // namespace
}  // namespace krav
