/*
 * Keeps today's reminder occurrences for the active user and fires them at their minute. Init and
 * Command reread the active user and shell window from the shell settings. Check acts on every
 * fifth counter value through ActingCheck, which reloads the list when a reload is pending, fires
 * what is due, drops the forced flag and refreshes the new-messages indicator. Firing appends due
 * reminders to the due file, runs actions, writes the sound and speech settings and posts messages
 * to the shell window.
 */
#include "plugin/dorvik.h"

#include <thread>

#include "engine/collect.h"
#include "engine/dates.h"
#include "engine/line_views.h"
#include "engine/store.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "shell/messages.h"
#include "shell/notification_settings.h"
#include "shell/paths.h"
#include "shell/settings_keys.h"

namespace krav::dorvik {
namespace {

// "When" texts shorter than this have no time of day.
constexpr std::size_t kTimedWhenLength = 14;

std::string ShellIni(const std::string& root) { return shell::ShellSettingsFile(root); }
std::string DataDirOf(const DorvikState& s) { return shell::DataDir(s.root, s.user); }

// Runs at Init and before every command, so a new active user or shell window takes effect at the
// next command.
void ReadShellSettings(DorvikState& s) {
  const std::string ini = ShellIni(s.root);
  s.user = ReadIniString(ini, shell::kActiveUser.section, shell::kActiveUser.key, "");
  s.shellWindow =
      TextToInt(ReadIniString(ini, shell::kShellWindow.section, shell::kShellWindow.key, shell::kWindowDefault));
}

std::string When(const std::string& occurrence) { return std::string(ViewOccurrenceLine(occurrence).when); }

}  // namespace

// The state is reset first, so nothing of a previous session survives; the forced reload then
// fills today's list and checks it at once.
void Init(DorvikState& s, const std::string& root) {
  s = DorvikState{};
  s.root = shell::NormalizeRoot(root);
  ReadShellSettings(s);
  Command(s, shell::kCmdReload, 1);
}

// Counter 0, 5, 10 and so on act; other values do nothing.
void Check(DorvikState& s, int counter) {
  if (counter % 5 == 0) ActingCheck(s);
}

void Command(DorvikState& s, int command, int parameter) {
  ReadShellSettings(s);
  switch (command) {
    case shell::kCmdUpdateIndicator: UpdateIndicator(s); break;
    case shell::kCmdReload:
      s.reload = true;
      // Only parameter 1 removes the shell's today file and checks at once with untimed entries
      // firing; any other value leaves the reload to the next acting check.
      s.forced = parameter == 1;
      if (parameter == 1) {
        RemoveFile(shell::TodayFile(s.root));
        ActingCheck(s);
      }
      break;
    case shell::kCmdSnooze:
      Snooze(s.root, s.user);
      // The snooze changes the records, so a reload follows at the next check.
      s.reload = true;
      break;
    default: break;
  }
}

void Free(DorvikState& s) { s.today = Lines{}; }

// Reload comes first so the check sees a fresh list; forced is dropped after one check, so untimed
// entries fire once.
void ActingCheck(DorvikState& s) {
  if (s.reload) Reload(s);
  DueCheck(s);
  s.forced = false;
  UpdateIndicator(s);
}

void Reload(DorvikState& s) {
  const DateTime today = static_cast<double>(Today());
  // A record file that cannot be read leaves today's list as it was and the
  // reload pending: the next check tries again, and the log says why.
  Lines collected;
  // s.autoDelete here still holds the previous successful reload's value, or the fresh-state
  // default, since the settings are read below.
  if (!CollectRange(collected, today, today, s.root, s.user, {true, s.autoDelete})) {
    LogEvent(s, Ru(" Не прочитан файл записей в ") + DataDirOf(s));
    return;
  }
  s.today = std::move(collected);
  // The shell's copy; a failure costs only it.
  if (!SaveLines(shell::TodayFile(s.root), s.today)) LogEvent(s, Ru(" Не записан ") + shell::TodayFile(s.root));
  // Kinds "1" and "2" stay in the shell's copy saved above but leave the list checked for firing.
  std::erase_if(s.today, [](const std::string& l) {
    const std::string_view kind = ViewOccurrenceLine(l).kind;
    return kind == "1" || kind == "2";
  });
  const std::string ini = shell::UserSettingsFile(DataDirOf(s));
  const shell::NotificationSettings n = shell::LoadNotificationSettings(ini);
  s.soundFile = n.soundFile;
  s.showDialog = n.showDialog;
  s.autoDelete = n.autoDelete;
  s.speak = n.speak;
  // Cleared only here, so the early return above keeps the reload pending.
  s.reload = false;
}

void DueCheck(DorvikState& s) {
  const DateTime now = Now();
  const std::string minute = DateToText(now) + " " + TimeToText(now);
  // At most one pass per minute text; a forced check in a minute already checked also returns
  // here, and its untimed entries do not fire.
  if (minute == s.lastMinute) return;

  static const std::string kEvent = Ru(" Событие ");
  Lines due;
  std::string speakText;
  bool found = false;
  for (const auto& line : s.today) {
    const std::string when = When(line);
    // Due when the when text equals the current minute or, in a forced check, is shorter than
    // kTimedWhenLength and so holds no time.
    if (when != minute && !(s.forced && when.size() < kTimedWhenLength)) continue;
    found = true;
    LogEvent(s, kEvent + line);
    // Kind "4" is an action: it runs and is neither written to the due file nor spoken; speakText
    // keeps the text of the last other due entry.
    if (ViewOccurrenceLine(line).kind == "4") {
      RunAction(s, line);
    } else {
      due.push_back(line);
      speakText = GetField(line, kSep3, 2);
    }
  }
  // Set before the writes, so a failed write is not retried within the same minute.
  s.lastMinute = minute;
  if (!due.empty() && !AppendLines(DataDirOf(s), shell::DueFile(DataDirOf(s)), due))
    LogEvent(s, Ru(" Список наступивших напоминаний не записан: ") + shell::DueFile(DataDirOf(s)));
  // found counts actions too, so a minute with only actions still sets sound and speech.
  if (!found) return;

  if (!s.speak) speakText.clear();
  const std::string ini = ShellIni(s.root);
  // The host reads the sound and the text from the settings: a value not
  // written is not played or spoken rather than an old one.
  const bool soundWritten = WriteIniString(ini, shell::kMediaFile.section, shell::kMediaFile.key, s.soundFile);
  // A failed sound write skips the speech write; either failure clears the text, so no speech
  // message is posted.
  if (!soundWritten || !WriteIniString(ini, shell::kSpeakText.section, shell::kSpeakText.key, speakText)) {
    LogEvent(s, Ru(" Не записан ") + ini);
    speakText.clear();
  }
  if (soundWritten && FileExists(shell::ResolveShellPath(s.root, s.soundFile)))
    PostWindowMessage(s.shellWindow, shell::kMsgPlaySound, 0, 0);
  if (!speakText.empty()) PostWindowMessage(s.shellWindow, shell::kMsgSpeak, 0, 0);
  if (s.showDialog) {
    const std::int64_t start = TickCount();
    // Sleeps the remaining time and rechecks the clock, so an early wake-up sleeps again; a delay
    // of zero or less does not wait.
    while (TickCount() - start < s.showDelayMs)
      std::this_thread::sleep_for(std::chrono::milliseconds(s.showDelayMs - (TickCount() - start)));
    PostWindowMessage(s.shellWindow, shell::kMsgShowReminders, 0, shell::kShowRemindersLParam);
  }
}

void UpdateIndicator(const DorvikState& s) {
  const std::string dir = DataDirOf(s);
  const bool now = FileExists(shell::DueFile(dir));
  const std::string ini = shell::UserSettingsFile(dir);
  // Written only when the stored value differs, so an unchanged indicator leaves the settings file
  // untouched.
  if (ReadIniBool(ini, shell::kNewMessages.section, shell::kNewMessages.key, shell::kNewMessagesDefault) != now &&
      !WriteIniBool(ini, shell::kNewMessages.section, shell::kNewMessages.key, now))
    LogEvent(s, Ru(" Не записан ") + ini);
}

void LogEvent(const DorvikState& s, const std::string& message) {
  const DateTime now = Now();
  // The line is the short date, the time, ">" and the message; a failed append is ignored.
  AppendLogLine(shell::EventLogFile(s.root), DateToShortText(now) + " " + TimeToText(now) + ">" + message);
}

}  // namespace krav::dorvik
