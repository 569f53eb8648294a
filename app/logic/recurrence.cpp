/*
 * Maps the recurrence page's RecurrenceState to and from the stored schedule text, and checks it.
 * LoadSchedule reads a schedule through SplitSchedule into the state, and BuildSchedule writes the
 * state back through JoinSchedule with the same codes. CheckRecurrence decides whether a built
 * schedule may be used. NextOccurrences and NextOccurrencesText hand the built schedule to the
 * engine to preview what it yields. The remaining functions supply the page's weekday list, radio
 * labels and unit words.
 */
#include "app/logic/recurrence.h"

#include <algorithm>

#include "engine/collect.h"
#include "engine/dates.h"
#include "engine/schedule.h"
#include "engine/text.h"
#include "platform/encoding.h"

namespace krav::app {
// Built on the first call and shared after that. Entry i is the dative name of weekday i+1, so a
// state's weekday index is one less than the engine's weekday, and LoadSchedule subtracts that
// one.
const std::vector<std::string>& Weekdays() {
  static const std::vector<std::string> days = [] {
    std::vector<std::string> v;
    for (int d = 1; d <= 7; ++d) v.push_back(WeekdayName(d, WeekdayForm::Dative));
    return v;
  }();
  return days;
}

// Only the fields the stored schedule names are overwritten. Everything else keeps what the page
// held, so a limit other than "12" or "13", or a time kind other than "21" or "22", leaves range
// or timeKind as it was.
void LoadSchedule(RecurrenceState& s, std::string_view schedule) {
  const ScheduleParts p = SplitSchedule(schedule);
  const int code = TextToInt(p.repetition);
  switch (code) {
    case kOnce: s.onceDate = p.value; break;
    case kDaily: break;
    case kWeekly: {
      // The weekday as the engine reads it: any form it accepts («среда», «СРЕДАМ»).
      const std::optional<Schedule> parsed = ParseSchedule(schedule);
      // A schedule that fails to parse, or parses as another repetition, leaves no weekday
      // selected (-1).
      s.weekday = parsed && parsed->repetition == krav::Repetition::Weekly ? parsed->weekday - 1 : -1;
      break;
    }
    // Numbers as they stand: the page shows what is stored, never a clamped value.
    case kMonthly: s.monthDay = TextToInt(p.value); break;
    case kYearly: s.yearDay = p.value; break;
    case kInterval:
      s.days = TextToInt(p.value);
      s.hours = TextToInt(p.hours);
      s.minutes = TextToInt(p.minutes);
      break;
    default: return;  // nothing selected: the controls keep their values
  }
  s.repetition = code;
  // A one-time schedule carries no start of its own, so the start fields keep their previous
  // values.
  if (code != kOnce) {
    s.startDate = p.start;
    s.startTime = p.startTime;
  }
  if (p.limit == "12") {
    s.count = TextToInt(p.limitValue);
    s.range = kCount;
  } else if (p.limit == "13") {
    s.endDate = p.limitValue;
    s.range = kUntil;
  }
  if (p.timeKind == "21") {
    s.timeKind = kAtStart;
  } else if (p.timeKind == "22") {
    s.timeKind = kAtTime;
    s.time = p.time;
  }
}

// Every check runs and each failure overwrites the message. So an interval of 4 minutes with an
// unreadable start date reports the start date, not the interval.
std::string CheckRecurrence(const RecurrenceState& s) {
  std::string message;
  if (s.repetition == kOnce && !s.onceDate.reads()) message = Ru("Вы не указали дату для одноразового события !");
  // The day and month are tried against a leap year, so 29.02 passes as a yearly date.
  if (s.repetition == kYearly && !IsValidDateText(s.yearDay + ".2000"))
    message = Ru("Вы не указали дату и месяц для ежегодного события  !");
  // Everything is counted in minutes. 0 days, 0 hours and 4 minutes gives 4 and fails, 5 minutes
  // passes, and 1 day alone is 1440.
  if (s.repetition == kInterval && s.days * 1440 + s.hours * 60 + s.minutes < 5)
    message = Ru("События не могут повторяться чаще, чем 1 раз в 5 минут !");
  if (RangeShown(s)) {
    if (!s.startDate.reads()) message = Ru("Вы неправильно указали дату начала повторяющихся сообщений");
    if (s.repetition == kInterval && !s.startTime.reads())
      message = Ru("Вы неправильно указали время начала повторяющихся сообщений");
    if (s.range == kUntil && !s.endDate.reads())
      message = Ru("Вы неправильно указали период действия событий в разделе \"количество повторений события\"!");
  }
  return message;
}

// The codes are written as the strings LoadSchedule reads back: "12" or "13" for the limit, "11"
// for an endless range, and "21" or "22" for the time kind.
std::string BuildSchedule(const RecurrenceState& s) {
  static const char* const kCodes[] = {"", "1", "2", "3", "4", "5", "6"};
  ScheduleParts p;
  // A repetition outside 1-6 is written as an interval, the same case the switch's default takes,
  // so the code and its values agree.
  p.repetition = kCodes[s.repetition >= kOnce && s.repetition <= kInterval ? s.repetition : kInterval];
  std::string value, hours, minutes;
  switch (s.repetition) {
    case kOnce: value = Stored(s.onceDate); break;
    case kDaily: break;
    // With no weekday selected the value is empty; DefaultWeekday sets one on the step forward
    // from page 0.
    case kWeekly: value = s.weekday >= 0 ? Weekdays()[static_cast<std::size_t>(s.weekday)] : std::string(); break;
    case kMonthly: value = std::to_string(s.monthDay); break;
    case kYearly: value = s.yearDay; break;
    default:
      value = std::to_string(s.days), hours = std::to_string(s.hours), minutes = std::to_string(s.minutes);
      break;
  }
  p.value = value, p.hours = hours, p.minutes = minutes;
  // Dates and times go in their stored forms (a four-digit year, "hh:mm":
  // an empty time, which the check takes for 00:00, is written so); the
  // start time of a day repetition is not read and stays as it is.
  const std::string start = Stored(s.startDate), end = Stored(s.endDate), count = std::to_string(s.count);
  const std::string startTime = s.repetition == kInterval ? Stored(s.startTime) : s.startTime.text();
  p.ranged = RangeShown(s);
  p.limit = s.range == kCount ? "12" : s.range == kUntil ? "13" : "11";
  // Only one limit value is written: the count for a counted range, otherwise the end date, which
  // is also written for an endless range.
  p.start = start, p.startTime = startTime, p.limitValue = s.range == kCount ? count : end;
  const std::string time = Stored(s.time);
  // The time kind and time are left out for an interval, whose page hides the time panel.
  if (TimePanelShown(s)) p.timeKind = s.timeKind == kAtStart ? "21" : "22", p.time = time;
  return JoinSchedule(p);
}

// The engine expands whole record lines, so the schedule is wrapped as a kind-3 line with
// placeholder text, joined with kSep3.
std::vector<std::string> NextOccurrences(const RecurrenceState& s, DateTime now, std::size_t count) {
  std::vector<std::string> next =
      krav::NextOccurrences(JoinFields({"3", BuildSchedule(s), "x"}, kSep3), now, count);
  for (std::string& o : next)
    if (o.back() == ' ') o += Ru("весь день");
  return next;
}

std::string NextOccurrencesText(const RecurrenceState& s, DateTime now) {
  if (std::string check = CheckRecurrence(s); !check.empty()) return check;
  const std::vector<std::string> next = NextOccurrences(s, now, 5);
  if (next.empty()) return Ru("Нет ни одного повторения");
  // One line under the page: a shared time is said once, a date only when
  // it changes, its year only when that changes.
  auto date = [](const std::string& o) { return o.substr(0, 10); };
  auto time = [](const std::string& o) { return o.substr(11); };
  bool sameTime = true;
  for (const auto& o : next) sameTime = sameTime && time(o) == time(next[0]);
  std::string text = Ru("Ближайшие");
  // A shared all-day time is added bare, a clock time with "в". Five entries all at 10:00 begin
  // "Ближайшие, в 10:00: ".
  if (sameTime) text += ", " + (time(next[0]) == Ru("весь день") ? time(next[0]) : Ru("в ") + time(next[0]));
  text += ": ";
  for (std::size_t i = 0; i < next.size(); ++i) {
    std::string part;
    // The year is the date's substr(6). The first entry or a new year shows the whole date, a new
    // day in the same year shows only dd.mm, and a repeat of the previous date shows nothing.
    if (i == 0 || date(next[i]).substr(6) != date(next[i - 1]).substr(6)) part = date(next[i]);
    else if (date(next[i]) != date(next[i - 1])) part = date(next[i]).substr(0, 5);
    // Each entry gets its own time only when the times differ. For 09:00 and 18:00 on one day, the
    // second entry reads just "18:00".
    if (!sameTime) part += (part.empty() ? "" : " ") + time(next[i]);
    text += (i ? ", " : "") + part;
  }
  return text;
}

void DefaultWeekday(RecurrenceState& s) {
  if (s.weekday < 0) s.weekday = 0;
}

// Selected labels are padded with dots toward the control that follows them. Daily has no
// parameter and keeps one label, and any code outside 1-5 gets the interval's label.
std::string RepetitionLabel(int repetition, bool selected) {
  switch (repetition) {
    case kOnce: return Ru(selected ? "Одноразовое . . . . . . . . . . . . . ." : "Одноразовое");
    case kDaily: return Ru("Ежедневные");
    case kWeekly: return Ru(selected ? "Еженедельные, по . . . . . . . . . . ." : "Еженедельные");
    case kMonthly: return Ru(selected ? "Ежемесячные . . . . . . . . . . . . . . . ." : "Ежемесячные");
    case kYearly: return Ru(selected ? "Ежегодные . . . . . . . . . . . . . . . . . . ." : "Ежегодные");
    default: return Ru(selected ? "Через . . . . . . ." : "Через определенный временной интервал");
  }
}

std::string RangeLabel(int range, bool selected) {
  switch (range) {
    case kCount: return Ru(selected ? "Только . . . . . . . . ." : "Определенное количество раз");
    case kUntil: return Ru(selected ? "По  . . . . . . . . . ." : "До определенной даты");
    default: return Ru("Бесконечное количество раз");
  }
}

// Each passes the three Russian forms of its word, as used after 1, 2 and 5. TimesWord uses "раз"
// for both the first and the last.
std::string DaysWord(int n) { return PluralForm(n, Ru("день"), Ru("дня"), Ru("дней"), false); }
std::string HoursWord(int n) { return PluralForm(n, Ru("час"), Ru("часа"), Ru("часов"), false); }
std::string MinutesWord(int n) { return PluralForm(n, Ru("минуту"), Ru("минуты"), Ru("минут"), false); }
std::string TimesWord(int n) { return PluralForm(n, Ru("раз"), Ru("раза"), Ru("раз"), false); }

}  // namespace krav::app
