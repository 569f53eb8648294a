// The record editor's logic without a screen: schedules in and out, the
// engine reading what the editor writes, the checks, the steps between
// pages and the saves.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "accounting/ledger_files.h"
#include "app/logic/record_editor.h"
#include "engine/collect.h"
#include "engine/schedule.h"
#include "engine/store.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "support.h"

namespace krav::app {
namespace {

using test::Join;
using test::Sub;

// A schedule with its separators written "#1".."#4", for messages.
std::string ToFixtureLike(const std::string& text) {
  // Bytes 1 to 4 become "#1".."#4", and every other byte is copied as it is.
  std::string out;
  for (char c : text) out += c >= 1 && c <= 4 ? "#" + std::to_string(static_cast<int>(c)) : std::string(1, c);
  return out;
}

// A daily 08:30 schedule with start time 00:00, the base from which the other test schedules are
// varied.
RecurrenceState Daily0830From(const std::string& start) {
  RecurrenceState s;
  s.repetition = kDaily;
  s.startDate = start;
  s.startTime = "00:00";
  s.time = "08:30";
  return s;
}

// Every kind of schedule the editor writes, with each range kind.
std::vector<RecurrenceState> EditorSchedules() {
  // Gives 17 states: the once date with a time and at start, then daily, weekly on weekday 4,
  // monthly on the 31st, yearly on 29.02 at start, and every 5 minutes from 09:15, each under
  // kEndless, kCount and kUntil.
  std::vector<RecurrenceState> all;
  RecurrenceState once;
  once.onceDate = "05.12.2026";
  once.time = "14:35";
  all.push_back(once);
  once.timeKind = kAtStart;
  all.push_back(once);
  for (int range : {kEndless, kCount, kUntil}) {
    RecurrenceState daily = Daily0830From("01.12.2026");
    RecurrenceState weekly = daily, monthly = daily, yearly = daily, interval = daily;
    weekly.repetition = kWeekly;
    weekly.weekday = 4;
    monthly.repetition = kMonthly;
    monthly.monthDay = 31;
    yearly.repetition = kYearly;
    yearly.yearDay = "29.02";
    yearly.timeKind = kAtStart;
    interval.repetition = kInterval;
    interval.minutes = 5;
    interval.startTime = "09:15";
    for (RecurrenceState* s : {&daily, &weekly, &monthly, &yearly, &interval}) {
      // Count 12 and end date 31.12.2027 are set whatever the range, so fields the range does not
      // use are also present when building and checking.
      s->range = range;
      s->count = 12;
      s->endDate = "31.12.2027";
      all.push_back(*s);
    }
  }
  return all;
}

TEST(Schedules, WhatTheEditorWritesItReadsBackUnchanged) {
  for (const RecurrenceState& written : EditorSchedules()) {
    // Build, load into a fresh state, then build again: the two texts must match, and the loaded
    // state must pass CheckRecurrence.
    const std::string text = BuildSchedule(written);
    RecurrenceState loaded;
    LoadSchedule(loaded, text);
    EXPECT_EQ(BuildSchedule(loaded), text);
    EXPECT_EQ(CheckRecurrence(loaded), "") << ToFixtureLike(text);
  }
}

TEST(Schedules, TheEngineReadsWhatTheUserChose) {
  for (const RecurrenceState& s : EditorSchedules()) {
    const std::string text = BuildSchedule(s);
    const std::optional<Schedule> parsed = ParseSchedule(text);
    ASSERT_TRUE(parsed) << ToFixtureLike(text);
    EXPECT_EQ(static_cast<int>(parsed->repetition), s.repetition);
    switch (s.repetition) {
      case kOnce: EXPECT_EQ(parsed->onceDate, s.onceDate); break;
      // The editor counts weekdays from 0, while the parsed Schedule counts from 1.
      case kWeekly: EXPECT_EQ(parsed->weekday, s.weekday + 1); break;
      case kMonthly: EXPECT_EQ(parsed->monthDay, 31); break;
      case kYearly:
        EXPECT_EQ(parsed->yearDay, 29);
        EXPECT_EQ(parsed->yearMonth, 2);
        break;
      case kInterval:
        EXPECT_EQ(parsed->step, 5);
        // The start minute is the day number of 01.12.2026 times 1440, plus 9*60+15 = 555 minutes
        // for 09:15.
        EXPECT_EQ(parsed->startMinute, static_cast<MinuteNumber>(test::D(2026, 12, 1)) * 1440 + 9 * 60 + 15);
        break;
      default: break;
    }
    // A once schedule carries no start or range, so the remaining checks apply only to repeating
    // ones.
    if (s.repetition == kOnce) continue;
    EXPECT_EQ(parsed->start, test::D(2026, 12, 1));
    // kCount maps to Limit::Count, kUntil to Limit::EndDate, and kEndless to Limit::None.
    EXPECT_EQ(parsed->limit, s.range == kCount ? Limit::Count : s.range == kUntil ? Limit::EndDate : Limit::None);
    if (s.range == kCount) {
      EXPECT_EQ(parsed->count, 12);
    }
    if (s.range == kUntil) {
      EXPECT_EQ(parsed->endDay, test::D(2027, 12, 31));
    }
    if (s.repetition != kInterval) {
      // The parsed time text is 08:30 only with kAtTime. An interval takes its time from its
      // start, so it is not checked here.
      EXPECT_EQ(parsed->timeText, s.timeKind == kAtTime ? "08:30" : "");
    }
  }
}

TEST(Schedules, TheExamplesOfTheFormat) {
  RecurrenceState once;
  once.onceDate = "08.12.2026";
  once.timeKind = kAtStart;
  // A once schedule at start has an empty group between the two kSep1 and ends with code 21. A
  // daily one has code 11 with its start date and time, and code 22 with its time.
  EXPECT_EQ(BuildSchedule(once), Sub("1|08.12.2026") + kSep1 + kSep1 + "21");
  EXPECT_EQ(BuildSchedule(Daily0830From("01.12.2026")),
            Sub("2|") + kSep1 + Sub("11|01.12.2026|00:00") + kSep1 + Sub("22|08:30"));
  RecurrenceState interval = Daily0830From("01.12.2026");
  interval.repetition = kInterval;
  interval.minutes = 5;
  EXPECT_EQ(BuildSchedule(interval).back(), kSep1);  // an empty group C
}

TEST(Schedules, ChecksAndTheirOrder) {
  RecurrenceState s;
  s.repetition = kInterval;
  s.minutes = 4;
  s.startDate = "01.12.2026";
  s.startTime = "10:00";
  // Four minutes is refused and five is accepted; zero minutes with one day is also accepted.
  EXPECT_EQ(CheckRecurrence(s), Ru("События не могут повторяться чаще, чем 1 раз в 5 минут !"));
  s.minutes = 5;
  EXPECT_EQ(CheckRecurrence(s), "");
  s.minutes = 0;
  s.days = 1;
  EXPECT_EQ(CheckRecurrence(s), "");
  s.days = 0;
  s.minutes = 4;
  s.startDate = "31.02.2026";  // the last failing check wins
  EXPECT_EQ(CheckRecurrence(s), Ru("Вы неправильно указали дату начала повторяющихся сообщений"));
  s.startDate = "01.12.2026";
  s.minutes = 5;
  // With the minutes valid again, an hour of 25 fails the start-time check.
  s.startTime = "25:00";
  EXPECT_EQ(CheckRecurrence(s), Ru("Вы неправильно указали время начала повторяющихся сообщений"));

  RecurrenceState yearly = Daily0830From("01.12.2026");
  yearly.repetition = kYearly;
  // 29.02 is accepted as a yearly day. 30.02, 31.04 and an empty text are all refused with the
  // same message.
  for (const char* ok : {"29.02", "31.12"}) {
    yearly.yearDay = ok;
    EXPECT_EQ(CheckRecurrence(yearly), "") << ok;
  }
  for (const char* bad : {"30.02", "31.04", ""}) {
    yearly.yearDay = bad;
    EXPECT_EQ(CheckRecurrence(yearly), Ru("Вы не указали дату и месяц для ежегодного события  !")) << bad;
  }
  // kUntil with no end date set is refused.
  RecurrenceState until = Daily0830From("01.12.2026");
  until.range = kUntil;
  EXPECT_EQ(CheckRecurrence(until),
            Ru("Вы неправильно указали период действия событий в разделе \"количество повторений события\"!"));

  // One-time: the hidden range panel is neither checked nor written.
  RecurrenceState once;
  once.onceDate = "01.12.2026";
  // A nonsense start date passes for a once schedule, and field 2 of the built text is left empty.
  once.startDate = "nonsense";
  EXPECT_EQ(CheckRecurrence(once), "");
  EXPECT_EQ(GetField(BuildSchedule(once), kSep1, 2), "");
  once.onceDate = "";
  EXPECT_EQ(CheckRecurrence(once), Ru("Вы не указали дату для одноразового события !"));
}

TEST(Schedules, LoadingKeepsTextsAndIgnoresUnknownCodes) {
  RecurrenceState s;
  LoadSchedule(s, Sub("1|5.1.26") + kSep1 + kSep1 + "21");
  EXPECT_EQ(s.onceDate, "5.1.26");  // exactly as stored
  RecurrenceState weekly;
  LoadSchedule(weekly, Sub("3|средам") + kSep1 + Sub("11|01.12.2026|") + kSep1 + Sub("22|09:00"));
  EXPECT_EQ(weekly.repetition, kWeekly);
  EXPECT_EQ(weekly.weekday, -1);  // a UTF-8 name is no entry of the list
  // The same word passed through Ru matches the list and gives weekday 2.
  LoadSchedule(weekly, Sub("3|" + Ru("средам")) + kSep1 + Sub("11|01.12.2026|") + kSep1 + Sub("22|09:00"));
  EXPECT_EQ(weekly.weekday, 2);
  RecurrenceState untouched;
  untouched.time = "07:00";
  RecurrenceState before = untouched;
  // Code 9 is unknown, so the state must compare equal to the copy taken before loading.
  LoadSchedule(untouched, Sub("9|x") + kSep1 + kSep1);
  EXPECT_EQ(untouched, before);
  // Word forms follow the number: 1 день, 3 часа, 11 минут, 22 раза.
  EXPECT_EQ(DaysWord(1), Ru("день"));
  EXPECT_EQ(HoursWord(3), Ru("часа"));
  EXPECT_EQ(MinutesWord(11), Ru("минут"));
  EXPECT_EQ(TimesWord(22), Ru("раза"));
  EXPECT_EQ(RangeLabel(kUntil, true), Ru("По  . . . . . . . . . ."));
}

class Editor : public ::testing::Test {
 protected:
  // Each test gets its own temporary root and a clock held at Wednesday 09.12.2026 10:00.
  test::TempRoot t;
  test::FixedClock clock{MakeDateTime(2026, 12, 9, 10, 0)};
  // One operation line: a name, a three-part group, and a group with an empty middle part, joined
  // by kSep1. operations[0] is what a saved money record stores in field 5.
  const Lines operations{Join({Ru("Зарплата"), Sub(Ru("Наличные") + "|" + Ru("Рубли") + "|" + Ru("Сбережения")),
                               Sub(Ru("[Нет]") + "||" + Ru("Нет"))},
                              kSep1)};
  // Two command items. The first has -1 and no icon path; the second has 0 and an icon path, and
  // its 0 reappears in a saved "C" field.
  std::vector<CommandItem> commands{{-1, "Calc,calc,1,xcalc", ""},
                                    {0, Ru("Блокнот") + ",note,2,mousepad", "/i.ico"}};

  // Every save uses the fixture's operation and command lists and its temporary root and user.
  SaveResult save(const EditorState& s) { return SaveRecord(s, operations, commands, t.root(), t.user()); }
};

// Every schedule form the engine accepts, opened in the editor and saved
// without a change, is written back as it stood: weekday names in any form
// the engine reads, counts above what the page usually offers, minutes past 59.
TEST(EditorRoundTrip, EveryScheduleTheEngineAcceptsIsSavedAsItStood) {
  // The candidates are 24 day groups (8 fixed, 9 weekday spellings, 7 intervals), 8 ranges and 5
  // time groups. Once groups take no range and intervals no time group, so 2*5 + 15*8*5 + 7*8 =
  // 666 schedules, each in two kinds, giving 1332 lines.
  std::vector<std::string> days{"1|01.12.2026", "1|29.02.2028", "2|", "4|1", "4|15", "4|31", "5|08.03", "5|29.02"};
  for (const char* w : {"понедельникам", "вторник", "СРЕДАМ", "среда", "Четвергам", "пятница", "субботам",
                        "воскресенье", "ВОСКРЕСЕНЬЯМ"})
    days.push_back("3|" + Ru(w));
  for (const char* step : {"0|0|5", "0|0|90", "0|1|30", "2|0|0", "99|23|59", "0|25|0", "30|0|0"})
    days.push_back(std::string("6|") + step);
  const std::vector<std::string> ranges{"11|01.12.2026|00:00",
                                        "11|01.12.2026|09:30",
                                        "12|01.12.2026|00:00|1",
                                        "12|01.12.2026|09:30|370",
                                        "12|01.12.2026|00:00|371",
                                        "12|01.12.2026|07:05|5000",
                                        "13|01.12.2026|00:00|31.12.2027",
                                        "13|15.01.2026|23:59|15.01.2026"};
  const std::vector<std::string> times{"21", "22|09:00", "22|00:00", "22|23:59", "22|7:05"};
  int checked = 0;
  for (const auto& a : days)
    for (const auto& b : a[0] == '1' ? std::vector<std::string>{""} : ranges)
      for (const auto& c : a[0] == '6' ? std::vector<std::string>{""} : times)
        for (const char* kind : {"3", "4"}) {
          // An action's caption is the program's, as the editor writes it.
          std::string line = test::Record(kind, a, b, c, Ru(kind[0] == '4' ? "Запуск программы true" : "Текст"));
          // An action record adds a field of "P", kSep2 and the program path after the caption.
          if (kind[0] == '4') line += std::string(1, kSep3) + "P" + kSep2 + "/usr/bin/true";
          // Only schedules that ParseSchedule accepts must round-trip; the rest are skipped and
          // not counted.
          if (!ParseSchedule(GetField(line, kSep3, 2))) continue;
          // Opened with true, as the edit-mode tests below do, and with no command list; building
          // it again must give the line unchanged.
          const EditorState s = OpenRecord(line, true, {});
          EXPECT_EQ(BuildRecordLine(s, {}, {}), line) << a << " / " << b << " / " << c;
          ++checked;
        }
  // Of the 1332 candidate lines, more than 900 must have been accepted and checked, so the skip
  // cannot empty the test.
  EXPECT_GT(checked, 900);
}

// The next occurrences the recurrence page shows are the engine's, from now on.
TEST(NextOccurrences, TheEnginesDatesFromNowOn) {
  const DateTime now = MakeDateTime(2026, 12, 9, 10, 0);  // a Wednesday
  RecurrenceState weekly = Daily0830From("01.12.2026");
  weekly.repetition = kWeekly;
  weekly.weekday = 2;  // средам
  // Today's 08:30 has passed.
  EXPECT_EQ(NextOccurrences(weekly, now, 3),
            (std::vector<std::string>{"16.12.2026 08:30", "23.12.2026 08:30", "30.12.2026 08:30"}));
  // At 11:00 today's time is still ahead, so 09.12 itself is the first occurrence.
  weekly.time = "11:00";
  EXPECT_EQ(NextOccurrences(weekly, now, 2), (std::vector<std::string>{"09.12.2026 11:00", "16.12.2026 11:00"}));
  // Starting 01.01.2027, the first 29 February is in 2028, and the next ones come every fourth
  // year.
  RecurrenceState leap = Daily0830From("01.01.2027");
  leap.repetition = kYearly;
  leap.yearDay = "29.02";
  leap.timeKind = kAtStart;
  EXPECT_EQ(NextOccurrences(leap, now, 2),
            (std::vector<std::string>{"29.02.2028 " + Ru("весь день"), "29.02.2032 " + Ru("весь день")}));
  RecurrenceState every5 = Daily0830From("09.12.2026");
  every5.repetition = kInterval;
  every5.minutes = 5;
  // From 09:58 in steps of 5 the times run 09:58, 10:03, and so on; 10:03 is the first after
  // 10:00.
  every5.startTime = "09:58";
  EXPECT_EQ(NextOccurrences(every5, now, 2), (std::vector<std::string>{"09.12.2026 10:03", "09.12.2026 10:08"}));
  // The range ended on 01.12.2026, before now, so no date is listed and the text says so.
  RecurrenceState ended = Daily0830From("01.01.2026");
  ended.range = kUntil;
  ended.endDate = "01.12.2026";
  EXPECT_TRUE(NextOccurrences(ended, now, 5).empty());
  EXPECT_EQ(NextOccurrencesText(ended, now), Ru("Нет ни одного повторения"));
  // The text lists five dates. It gives the year on the first one and again where the year changes
  // (06.01.2027). An interval gives the date once and then only times.
  EXPECT_EQ(NextOccurrencesText(weekly, now),
            Ru("Ближайшие, в 11:00: 09.12.2026, 16.12, 23.12, 30.12, 06.01.2027"));
  EXPECT_EQ(NextOccurrencesText(every5, now), Ru("Ближайшие: 09.12.2026 10:03, 10:08, 10:13, 10:18, 10:23"));
  EXPECT_EQ(NextOccurrencesText(leap, now),
            Ru("Ближайшие, весь день: 29.02.2028, 29.02.2032, 29.02.2036, 29.02.2040, 29.02.2044"));
  RecurrenceState bad = weekly;
  bad.startDate = "32.12.2026";
  // When the schedule fails its check, the text is the check's message.
  EXPECT_EQ(NextOccurrencesText(bad, now), CheckRecurrence(bad));
}

TEST_F(Editor, StepsBetweenPagesAsTheWizardDoes) {
  EditorState s;
  s.kind = 3;
  // From the kind page a reminder steps to the recurrence page with Back on and Done off, and the
  // weekday gets its default of 0.
  EXPECT_EQ(StepForward(s), "");
  EXPECT_EQ(s.page, kRecurrencePage);
  EXPECT_TRUE(s.backEnabled);
  EXPECT_FALSE(s.doneEnabled);
  EXPECT_EQ(s.recurrence.weekday, 0);  // the weekday default of the first step
  // Without a once date the step is refused with the check's message, and the page stays.
  EXPECT_EQ(StepForward(s), Ru("Вы не указали дату для одноразового события !"));
  EXPECT_EQ(s.page, kRecurrencePage);
  s.recurrence.onceDate = "10.12.2026";
  // With the date set, the reminder page opens with Done on and Next off.
  EXPECT_EQ(StepForward(s), "");
  EXPECT_EQ(s.page, kReminderPage);
  EXPECT_TRUE(s.doneEnabled);
  EXPECT_FALSE(s.nextEnabled);
  StepBack(s);
  EXPECT_EQ(s.page, kRecurrencePage);
  EXPECT_FALSE(s.doneEnabled);
  s.recurrence.onceDate = "";  // going forward again checks again
  EXPECT_NE(StepForward(s), "");
  // The failed step left the recurrence page current, so this StepBack reaches the kind page and
  // switches Back off.
  StepBack(s);
  EXPECT_EQ(s.page, kKindPage);
  EXPECT_FALSE(s.backEnabled);
  // Kind 2 leads to the operation page instead of the recurrence page.
  s.kind = 2;
  StepForward(s);
  EXPECT_EQ(s.page, kOperationPage);
}

TEST_F(Editor, SavesEachKindToItsFile) {
  EditorState simple;
  simple.kind = 1;
  StepForward(simple);
  simple.date = "9.12.2026";  // lenient form, stored normalised
  simple.time = "7:05";
  // The text holds CR, LF and a kSep3; all three are removed, so the stored text reads
  // "Купитьхлеб".
  simple.text = Ru("Купить") + "\r\n" + kSep3 + Ru("хлеб");
  EXPECT_EQ(save(simple).message, Ru("Вы неправильно указали дату записи !"));
  simple.date = "09.12.2026";
  // Saved to the month file of its date, Plan/nb202612.dat, with the time written as 07:05.
  ASSERT_TRUE(save(simple).saved) << save(simple).message;
  EXPECT_EQ(t.read(t.data("Plan/nb202612.dat")).back(),
            Join({"1", "09.12.2026", "07:05", Ru("Купитьхлеб")}, kSep3));

  EditorState money;
  money.kind = 2;
  StepForward(money);
  money.operationDate = "01.11.2026";
  money.operationTime = "12:00";
  // An amount of 0 is refused before the missing operation is. Once the amount is valid, the
  // missing operation is what gets refused.
  money.amount = "0";
  EXPECT_EQ(save(money).message, Ru("Сумма операции должна быть больше нуля !"));
  money.amount = "1 000.50";
  EXPECT_EQ(save(money).message,
            Ru("Операция не указана, если список операций пуст, то воспользуйтесь настройкой !"));
  money.operation = 0;
  // Selecting operation 0 saves into the November file and records 01.11.2026 as LastChanges in
  // the ini.
  ASSERT_TRUE(save(money).saved);
  const std::string line = t.read(t.data("Plan/nb202611.dat")).back();
  EXPECT_EQ(GetField(line, kSep3, 4), Ru("Зарплата "));  // an empty comment: the name and a blank
  EXPECT_EQ(GetField(line, kSep3, 5), operations[0]);
  EXPECT_EQ(GetField(line, kSep3, 7), "1 000.50");
  EXPECT_EQ(ReadIniString(t.data("krav2000.ini"), "Buh", "LastChanges", ""), "01.11.2026");
  // With a comment, field 4 becomes the name followed by the comment in parentheses.
  money.comment = Ru("аванс");
  ASSERT_TRUE(save(money).saved);
  EXPECT_EQ(GetField(t.read(t.data("Plan/nb202611.dat")).back(), kSep3, 4), Ru("Зарплата (аванс)"));

  EditorState action;
  action.kind = 4;
  StepForward(action);
  action.recurrence.onceDate = "10.12.2026";
  StepForward(action);
  action.recurrence.time = "09:00";
  // An action that runs a program stores "Запуск программы " plus the file name of the path as its
  // caption, then a "P" field with the full path.
  action.programPath = "/opt/tools/calc.sh";
  ASSERT_TRUE(save(action).saved);
  EXPECT_EQ(t.read(t.data("mess.dat")).back(),
            Join({"4", BuildSchedule(action.recurrence), Ru("Запуск программы ") + "calc.sh",
                  "P" + std::string(1, kSep2) + "/opt/tools/calc.sh"},
                 kSep3));
  action.runProgram = false;
  // Switching to a command with none chosen is refused.
  EXPECT_EQ(save(action).message, Ru("Вы не выбрали команду из списка !"));
  // Command 1 stores its title, the text before the first comma, as the caption, and a "C" field
  // with 0, kSep1 and the item's text.
  action.command = 1;
  ASSERT_TRUE(save(action).saved);
  EXPECT_EQ(GetField(t.read(t.data("mess.dat")).back(), kSep3, 3), Ru("Блокнот"));
  EXPECT_EQ(GetField(t.read(t.data("mess.dat")).back(), kSep3, 4),
            "C" + std::string(1, kSep2) + "0" + kSep1 + Ru("Блокнот") + ",note,2,mousepad");
}

// What a person types is stored in one form that every reader reads alike:
// a decimal comma, a two-digit year and a short time are not lost.
TEST_F(Editor, TypedAmountsDatesAndTimesAreStoredInTheirOneForm) {
  EditorState money;
  money.kind = 2;
  StepForward(money);
  money.operation = 0;
  money.operationDate = "01.03.26";
  money.operationTime = "9:5";
  // What is no number is said so; a number that is not above zero is told that.
  for (const char* bad : {"12abc", "abc", "1.2.3", "1,234.50"}) {
    money.amount = bad;
    EXPECT_NE(save(money).message.find(Ru("не число")), std::string::npos) << bad;
  }
  // -5 and 0,00 read as numbers but are not above zero.
  for (const char* bad : {"-5", "0,00"}) {
    money.amount = bad;
    EXPECT_EQ(save(money).message, Ru("Сумма операции должна быть больше нуля !")) << bad;
  }
  const struct {
    const char* typed;
    const char* stored;
  } amounts[] = {
      {"650,50", "650.50"}, {"0.125", "0.13"}, {"1 000,5", "1 000.50"}, {"12", "12.00"}, {"1.500,50", "1 500.50"}};
  for (const auto& a : amounts) {
    money.amount = a.typed;
    ASSERT_TRUE(save(money).saved) << a.typed;
    // The year 26 is 2026: the journal of March 2026, not of the year 26.
    const std::string line = t.read(t.data("Plan/nb202603.dat")).back();
    EXPECT_EQ(GetField(line, kSep3, 7), a.stored) << a.typed;
    EXPECT_EQ(GetField(line, kSep3, 2), "01.03.2026");
    EXPECT_EQ(GetField(line, kSep3, 3), "09:05");
  }
  // No file for the year 0026 may appear.
  EXPECT_FALSE(FileExists(t.data("Plan/nb002603.dat")));
  // The first operation saved in a fresh root sets both FirstDate and LastChanges.
  EXPECT_EQ(ReadIniString(t.data("krav2000.ini"), "Buh", "FirstDate", ""), "01.03.2026");
  EXPECT_EQ(ReadIniString(t.data("krav2000.ini"), "Buh", "LastChanges", ""), "01.03.2026");

  // A one-time reminder typed with a two-digit year is stored with four and
  // fires on its day instead of being outdated at once.
  EditorState once;
  once.kind = 3;
  StepForward(once);
  once.recurrence.onceDate = "10.12.26";
  StepForward(once);
  once.recurrence.time = "";  // the check takes an empty time for 00:00
  once.reminderText = Ru("Позвонить");
  ASSERT_TRUE(save(once).saved);
  const std::string record = t.read(t.data("mess.dat")).back();
  // The stored schedule has the four-digit year, and the empty time is written as 22|00:00.
  EXPECT_EQ(record, Join({"3", Sub("1|10.12.2026") + kSep1 + kSep1 + Sub("22|00:00"), Ru("Позвонить")}, kSep3));
  Lines out;
  // Collecting 10.12.2026 with the second flag set must give the reminder once and leave it in
  // mess.dat.
  ASSERT_TRUE(CollectRange(out, MakeDateTime(2026, 12, 10), MakeDateTime(2026, 12, 10), t.root(), t.user(),
                           {false, true}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(t.read(t.data("mess.dat")).back(), record);  // not moved to the trash
}

TEST_F(Editor, AnEditedEntrySavedUnchangedGivesTheSameLine) {
  // One line per kind, each in the form the editor writes; opening it and saving it unchanged must
  // reproduce it.
  const std::vector<std::string> lines{
      Join({"1", "09.12.2026", "07:05", Ru("Запись")}, kSep3),
      Join({"2", "01.11.2026", "12:00", Ru("Зарплата (аванс)"), operations[0], Ru("аванс"), "1 000.50"}, kSep3),
      Join({"3", BuildSchedule(Daily0830From("01.12.2026")), Ru("Зарядка")}, kSep3),
      Join({"4", BuildSchedule(Daily0830From("01.12.2026")), Ru("Блокнот"),
            "C" + std::string(1, kSep2) + commands[1].text()},
           kSep3)};
  for (const std::string& line : lines) {
    EditorState s = OpenRecord(line, true, commands);
    EXPECT_EQ(s.mode, EditorMode::Edit);
    EXPECT_TRUE(s.nextEnabled);
    // A money record needs its operation reselected from the list by the opened operation before
    // the line is built.
    if (s.kind == 2) s.operation = ReselectOperation(operations, s.openedOperation);
    // A recurrence record opens on the recurrence page and must pass the step forward, with its
    // check, before the line is built.
    if (s.page == kRecurrencePage) {
      ASSERT_EQ(StepForward(s), "");
    }
    EXPECT_EQ(BuildRecordLine(s, operations, commands), line);
    ASSERT_TRUE(save(s).saved) << save(s).message;
  }
  // An operation that is no longer in the list: none selected, saving refused.
  EditorState gone = OpenRecord(lines[1], true, commands);
  // With an empty list nothing matches, so no operation is selected and the save is refused.
  gone.operation = ReselectOperation({}, gone.openedOperation);
  EXPECT_EQ(save(gone).message,
            Ru("Операция не указана, если список операций пуст, то воспользуйтесь настройкой !"));
  // A command item that matches none of the list opens with no command.
  EditorState unknown = OpenRecord(Join({"4", BuildSchedule(Daily0830From("01.12.2026")), "x",
                                         "C" + std::string(1, kSep2) + "5" + kSep1 + "Other,o,9,x"},
                                        kSep3),
                                   true, commands);
  // The item "Other,o,9,x" with 5 matches neither list entry, so the editor opens with runProgram
  // off and command -1.
  EXPECT_FALSE(unknown.runProgram);
  EXPECT_EQ(unknown.command, -1);
}

TEST_F(Editor, ViewModeSavesNothing) {
  // Opened with false: view mode on the simple page, with Done off and Back on.
  EditorState s = OpenRecord(Join({"1", "09.12.2026", "07:05", Ru("Запись")}, kSep3), false, commands);
  EXPECT_EQ(s.mode, EditorMode::View);
  EXPECT_EQ(s.page, kSimplePage);
  EXPECT_FALSE(s.doneEnabled);
  EXPECT_TRUE(s.backEnabled);
  // Saving in view mode is refused, and no month file is created.
  EXPECT_FALSE(save(s).saved);
  EXPECT_FALSE(FileExists(t.data("Plan/nb202612.dat")));
}

TEST_F(Editor, AFailedSaveSaysSoAndWritesNothing) {
  // The store starts with the single line "keep", which a failed save must leave intact.
  t.write(t.data("mess.dat"), {"keep"});
  EditorState s;
  s.kind = 3;
  StepForward(s);
  s.recurrence.onceDate = "10.12.2026";
  StepForward(s);
  s.recurrence.time = "09:00";
  s.reminderText = Ru("Чай");
  // A full disk: the store may not grow.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // SIGXFSZ is ignored, so going over the limit fails the write with an error instead of ending
  // the test process. The limit and the handler are restored right after the save.
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit full = old;
  // The soft file-size limit drops to 6 bytes, leaving no room for the new record line.
  full.rlim_cur = 6;
  ::setrlimit(RLIMIT_FSIZE, &full);
  const SaveResult r = save(s);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, previous);
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.title, Ru("Добавление записи"));
  // The failure message names the path of mess.dat, and the title is the one for adding a record.
  EXPECT_NE(r.message.find(t.data("mess.dat")), std::string::npos);
  EXPECT_EQ(t.read(t.data("mess.dat")), Lines{"keep"});
  EXPECT_TRUE(save(s).saved);  // with room again, the same entry saves
}

TEST_F(Editor, TheCommandListFollowsProgramsIniAndTheUsersFilter) {
  // Only note.ico exists under Icons, so of the mess group's two items only the first gets an
  // icon.
  ForceDir(t.root() + "Icons");
  EXPECT_TRUE(SaveBytes(t.root() + "Icons/note.ico", "icon"));
  EXPECT_TRUE(
      SaveLines(t.root() + "programs.ini",
                {"[Tree]", Ru("Планировщик") + "=mess;" + Ru("Основная") + ",main", "[Comps]", "Tools=tools",
                 "[HotKeys]", "mess=" + Ru("Блокнот") + ",note,2,mousepad;Calc,calc,1,xcalc", "main=Main,,3,x",
                 "tools=Term,term,4,xterm"}));
  // With no user filter, the list holds four items: mess's two, then main's and tools' one each.
  std::vector<CommandItem> all = BuildCommandList(t.root(), t.data("krav2000.ini"));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].iconIndex, 0);
  EXPECT_EQ(all[0].iconFile, t.root() + "Icons/note.ico");
  EXPECT_EQ(all[1].iconIndex, -1);  // no such icon file
  EXPECT_EQ(all[2].title(), "Main");
  EXPECT_EQ(all[3].title(), "Term");
  // Writing a [Tree] entry naming tools into the user's ini narrows the list to that group's
  // single item.
  EXPECT_TRUE(WriteIniString(t.data("krav2000.ini"), "Tree", "x", "tools"));
  all = BuildCommandList(t.root(), t.data("krav2000.ini"));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].title(), "Term");
}

}  // namespace
}  // namespace krav::app
