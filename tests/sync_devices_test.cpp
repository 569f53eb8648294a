// A second device that nobody here wrote: vdirsyncer keeps a folder of .ics
// files in step with the same Radicale calendar, and khal (or another program
// editing those files) makes changes there. Each change arrives in the
// planner as the matching record or is listed as not taken; nothing is lost,
// and an edit made here keeps what khal put in its event.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "calendar_server.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "shell/paths.h"
#include "support.h"
#include "sync/pass.h"
#include "sync/state.h"
#include "sync/undone.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

// Runs a program with its arguments (no shell), standard input from
// /dev/null; its exit status, and what it printed in `out`.
int Run(const std::vector<std::string>& args, std::string& out, const std::string& outFile) {
  // Runs the program without a shell: the child reads /dev/null and writes both output streams to
  // outFile, which the parent reads after waitpid; a child whose exec fails exits with 127.
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(o, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::ifstream f(outFile);
  std::stringstream s;
  s << f.rdbuf();
  out = s.str();
  // A program ended by a signal gives -1 rather than an exit status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// vdirsyncer and khal over one folder of .ics files.
class SecondDevice {
 public:
  SecondDevice(const test::CalendarServer& server, const std::string& dir) : dir_(dir) {
    fs::create_directories(dir_ + "ics");
    fs::create_directories(dir_ + "status");
    // With "a wins", the server's copy (storage a) wins a conflict over the folder's (storage b);
    // discover must run once before sync.
    std::ofstream(dir_ + "vdirsyncer.conf")
        << "[general]\nstatus_path = \"" << dir_ << "status/\"\n\n[pair cal]\na = \"remote\"\nb = \"local\"\n"
        << "collections = null\nconflict_resolution = \"a wins\"\n\n[storage remote]\ntype = \"caldav\"\n"
        << "url = \"" << server.url() << "\"\nusername = \"" << server.login() << "\"\npassword = \""
        << server.password() << "\"\n\n[storage local]\ntype = \"filesystem\"\npath = \"" << dir_
        << "ics/\"\nfileext = \".ics\"\n";
    // khal reads dates as day.month.year, which is why khalNew is given "10.12.2026", and takes
    // times in Moscow time.
    std::ofstream(dir_ + "khal.conf")
        << "[calendars]\n[[cal]]\npath = " << dir_ << "ics/\ntype = calendar\n\n[locale]\n"
        << "local_timezone = Europe/Moscow\ndefault_timezone = Europe/Moscow\ntimeformat = %H:%M\n"
        << "dateformat = %d.%m.%Y\nlongdateformat = %d.%m.%Y\ndatetimeformat = %d.%m.%Y %H:%M\n"
        << "longdatetimeformat = %d.%m.%Y %H:%M\n\n[default]\ndefault_calendar = cal\n";
    std::string out;
    EXPECT_EQ(Run({"vdirsyncer", "-c", dir_ + "vdirsyncer.conf", "discover"}, out, dir_ + "out"), 0) << out;
  }
  void sync() {
    std::string out;
    ASSERT_EQ(Run({"vdirsyncer", "-c", dir_ + "vdirsyncer.conf", "sync"}, out, dir_ + "out"), 0) << out;
  }
  // Prepends the khal command and its config, so args are what follows "khal new": start, end,
  // summary and options.
  void khalNew(std::vector<std::string> args) {
    args.insert(args.begin(), {"khal", "-c", dir_ + "khal.conf", "new"});
    std::string out;
    ASSERT_EQ(Run(args, out, dir_ + "out"), 0) << out;
  }
  // The file of the event whose text holds `what`.
  std::string fileWith(const std::string& what) const {
    // Returns the first file in directory order that holds `what`; with none it records a
    // non-fatal failure and returns an empty path.
    for (const auto& e : fs::directory_iterator(dir_ + "ics"))
      if (read(e.path()).find(what) != std::string::npos) return e.path();
    ADD_FAILURE() << "no event holds " << what;
    return {};
  }
  static std::string read(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Another program's edit of the file of the event whose text holds
  // `which`: one text replaced by another.
  void edit(const std::string& which, const std::string& what, const std::string& by) {
    const std::string path = fileWith(which);
    std::string text = read(path);
    // Replaces only the first occurrence of `what`.
    text.replace(text.find(what), what.size(), by);
    std::ofstream(path, std::ios::trunc) << text;
  }
  // Counts every entry in the ics folder, one file per event.
  std::size_t count() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_ + "ics"), fs::directory_iterator()));
  }

 private:
  std::string dir_;
};

// Field 3 of the record split on kSep3, converted from CP1251 to UTF-8 so it compares with the
// UTF-8 literals below.
std::string Text(const std::string& record) { return Cp1251ToUtf8(GetField(record, kSep3, 3)); }

TEST(SecondDevice, KhalsChangesArriveAndAnEditHereKeepsWhatKhalPutIn) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/krav-no-bus", 1);
  test::FixedClock clock(MakeDateTime(2026, 12, 9, 12, 0));
  test::CalendarServer server("radicale");
  ASSERT_TRUE(server.failure().empty()) << server.failure();
  test::TempRoot t("a");
  sync::SyncSettings settings;
  settings.url = server.url();
  settings.login = server.login();
  auto pass = [&] { return sync::RunPass(t.root(), t.user(), settings, server.password(), false); };
  const std::string daily = test::Record("3", "2", "11|01.12.2026|00:00", "22|07:00", Ru("Зарядка"));
  const std::string once = test::Record("3", "1|24.12.2026", "", "22|10:00", Ru("Ёлка"));
  t.write(t.data("mess.dat"), {daily, once});
  // Both records are new to the server, so the first pass sends two.
  ASSERT_EQ(pass().counts.sentNew, 2);

  SecondDevice device(server, t.root() + "device/");
  device.sync();
  ASSERT_EQ(device.count(), 2u);
  // "::" separates khal's summary from its description; the location, 15-minute alarm and weekly
  // rule are checked after the edit below.
  device.khalNew({"10.12.2026", "10:00", "11:30", "Планёрка", "::", "Повестка", "--location", "Переговорная",
                  "--alarms", "15m", "-r", "weekly"});
  device.khalNew({"15.12.2026", "День рождения"});
  device.khalNew({"11.12.2026", "18:00", "19:00", "Бассейн", "-r", "daily"});
  // The added EXDATE makes Бассейн an event the planner does not take; it is expected in r.undone
  // rather than silently dropped.
  device.edit("SUMMARY:Бассейн", "RRULE:FREQ=DAILY",
              "RRULE:FREQ=DAILY\nEXDATE;TZID=Europe/Moscow:20261213T180000");
  device.edit("SUMMARY:Зарядка", "SUMMARY:Зарядка", "SUMMARY:Зарядка утром");
  // Deleting Ёлка's file on the device is expected to move that record to the planner's trash on
  // the next pass.
  ASSERT_TRUE(RemoveFile(device.fileWith("SUMMARY:Ёлка")));
  device.sync();

  sync::PassResult r = pass();
  ASSERT_EQ(r.status, sync::PassResult::Done) << r.error;
  const Lines store = t.read(t.data("mess.dat"));
  std::vector<std::string> texts;
  for (const auto& line : store) texts.push_back(Text(line));
  std::sort(texts.begin(), texts.end());
  // Зарядка under its new summary plus the two khal events the planner takes; neither Ёлка nor
  // Бассейн is in the store.
  EXPECT_EQ(texts, (std::vector<std::string>{"День рождения", "Зарядка утром", "Планёрка"}));
  for (const auto& line : store) {
    if (Text(line) == "Планёрка") {
      EXPECT_NE(line.find("10:00"), std::string::npos) << line;
    } else if (Text(line) == "День рождения") {
      EXPECT_NE(line.find("15.12.2026"), std::string::npos) << line;
    }
  }
  const Lines trash = t.read(shell::TrashFile(t.dataDir()));
  ASSERT_EQ(trash.size(), 1u);
  EXPECT_NE(trash[0].find(Ru("Ёлка")), std::string::npos);
  ASSERT_EQ(r.undone.size(), 1u) << "the event with EXDATE is listed, not lost";
  EXPECT_EQ(r.undone[0].kind, sync::UndoneItem::Kind::EventNotTaken);
  EXPECT_NE(r.undone[0].text.find("Бассейн"), std::string::npos) << r.undone[0].text;

  // An edit here of khal's event: its zone, alarm, place and description stay.
  const auto it = std::find_if(store.begin(), store.end(), [](const auto& l) { return Text(l) == "Планёрка"; });
  ASSERT_NE(it, store.end());
  std::string edited = *it;
  edited.replace(edited.rfind(Ru("Планёрка")), Ru("Планёрка").size(), Ru("Планёрка у директора"));
  Lines changed = store;
  changed[static_cast<std::size_t>(it - store.begin())] = edited;
  t.write(t.data("mess.dat"), changed);
  // The store file is rewritten and the replacement noted before the pass, which is then expected
  // to send exactly one changed event.
  ASSERT_TRUE(sync::NoteReplacedRecord(t.dataDir(), *it, edited));
  r = pass();
  ASSERT_EQ(r.status, sync::PassResult::Done) << r.error;
  EXPECT_EQ(r.counts.sentChanged, 1);
  device.sync();
  const std::string text = SecondDevice::read(device.fileWith("Планёрка у директора"));
  // khal's time zone, 15-minute alarm, location, description and zone definition must survive the
  // planner's update.
  for (const char* kept : {"TZID=Europe/Moscow", "TRIGGER:-PT15M", "LOCATION:Переговорная", "DESCRIPTION:Повестка",
                           "BEGIN:VTIMEZONE"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
  // The two synced records less Ёлка, plus khal's three events: 2 - 1 + 3 = 4 files.
  EXPECT_EQ(device.count(), 4u);
}

}  // namespace
}  // namespace krav
