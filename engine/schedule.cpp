/*
 * Parses a record's schedule field into a Schedule and finds the last occurrence of a
 * count-limited one. SplitSchedule cuts the field into three kSep1 groups of kSep2 sub-fields, and
 * JoinSchedule puts such parts back together. ParseSchedule reads the parts group by group and
 * fails on the first bad one. LastOccurrence jumps month and year schedules over whole 400-year
 * cycles, so its work stays bounded for any count.
 */
#include "engine/schedule.h"

#include "engine/text.h"

namespace krav {
namespace {

constexpr std::int64_t kCycleMonths = 4800;  // the Gregorian calendar repeats every 400 years
constexpr std::int64_t kCycleYears = 400;

std::int64_t MonthIndex(const Ymd& v) { return static_cast<std::int64_t>(v.year) * 12 + v.month - 1; }
int YearOfIndex(std::int64_t mi) { return static_cast<int>(mi / 12); }
int MonthOfIndex(std::int64_t mi) { return static_cast<int>(mi % 12) + 1; }

bool MonthHasDay(std::int64_t mi, int n) {
  // Maps the year to one at the same place in the 400-year cycle, so DaysInMonth applies the same
  // leap rule.
  return n <= DaysInMonth(YearOfIndex(mi) % 400 + 400, MonthOfIndex(mi));
}

// Months of a 400-year cycle that have day n.
std::int64_t MonthsWithDayPerCycle(int n) {
  if (n <= 28) return kCycleMonths;
  // Day 29 is missing only from the 303 non-leap Februaries of 400 years, and day 30 from all 400
  // Februaries. Day 31 exists in 7 months a year, and 7·400 = 2800.
  if (n == 29) return kCycleMonths - 303;
  if (n == 30) return kCycleMonths - 400;
  return 2800;
}

bool YearHasDate(std::int64_t y, int day, int month) {
  return day <= DaysInMonth(static_cast<int>(y % 400) + 400, month);
}

std::int64_t MonthlyLast(const Schedule& s, DayNumber horizon) {
  const int n = s.monthDay;
  const Ymd st = DayToYmd(s.start);
  std::int64_t m = MonthIndex(st);
  if (n < st.day) ++m;
  if (!MonthHasDay(m, n)) ++m;  // one step always reaches a month that has day n
  // Take day 31, count 3 and a start before the 31st of January: m is January, February lacks day
  // 31 so the next is March, then April lacks it so the last is the 31st of May. More steps than
  // months up to the horizon means the last lies past it.
  std::int64_t left = s.count - 1;
  // Every further occurrence lies at least a month later.
  if (left > MonthIndex(DayToYmd(horizon)) - m) return kUnbounded;
  const std::int64_t perCycle = MonthsWithDayPerCycle(n);
  // Each whole cycle holds perCycle occurrences and spans 4800 months, so only the remainder is
  // stepped one by one.
  m += (left / perCycle) * kCycleMonths;
  left %= perCycle;
  while (left-- > 0) {
    ++m;
    if (!MonthHasDay(m, n)) ++m;
  }
  return YmdToDay(YearOfIndex(m), MonthOfIndex(m), n);
}

std::int64_t YearlyLast(const Schedule& s, DayNumber horizon) {
  const int d = s.yearDay, mo = s.yearMonth;
  const Ymd st = DayToYmd(s.start);
  std::int64_t y = st.year;
  auto nextValid = [&](std::int64_t from) {
    while (!YearHasDate(from, d, mo)) ++from;
    return from;
  };
  y = nextValid(y);
  if (YmdToDay(static_cast<int>(y), mo, d) < s.start) y = nextValid(y + 1);
  std::int64_t left = s.count - 1;
  if (left > DayToYmd(horizon).year - y) return kUnbounded;
  // A 29 February date recurs in 97 years of each cycle, and any other date in all 400.
  const std::int64_t perCycle = (d == 29 && mo == 2) ? 97 : kCycleYears;
  y += (left / perCycle) * kCycleYears;
  left %= perCycle;
  while (left-- > 0) y = nextValid(y + 1);
  return YmdToDay(static_cast<int>(y), mo, d);
}

// "hh:mm" as the editor writes it, with a valid time of day; gives the minutes.
bool ParseTime(std::string_view t, int& minutes) {
  if (t.size() != 5 || t[2] != ':' || !IsDigitText(t.substr(0, 2)) || !IsDigitText(t.substr(3, 2))) return false;
  const Reading<int> m = ReadTimeOfDay(t);
  if (!m) return false;
  minutes = *m;
  return true;
}

}  // namespace

ScheduleParts SplitSchedule(std::string_view field) {
  const SplitFields<3> groups(field, kSep1);
  const SplitFields<4> a(groups[1], kSep2), b(groups[2], kSep2);
  const SplitFields<2> c(groups[3], kSep2);
  return {a[1], a[2], a[3], a[4], !groups[2].empty(), b[1], b[2], b[3], b[4], c[1], c[2]};
}

std::string JoinSchedule(const ScheduleParts& p) {
  std::string out;
  const auto add = [&out](std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view f : fields) {
      if (!first) out += kSep2;
      out += f;
      first = false;
    }
  };
  // Only interval "6" writes hours and minutes, and limit "11" omits the count or end date. Both
  // kSep1 separators are always written, so an absent group is an empty one.
  if (p.repetition == "6") add({p.repetition, p.value, p.hours, p.minutes});
  else add({p.repetition, p.value});
  out += kSep1;
  if (p.ranged && p.limit == "11") add({p.limit, p.start, p.startTime});
  else if (p.ranged) add({p.limit, p.start, p.startTime, p.limitValue});
  out += kSep1;
  if (p.timeKind == "21" || p.timeKind.empty()) add({p.timeKind});
  else add({p.timeKind, p.time});
  return out;
}

namespace {

// Group C: the time of day of a day repetition ("21" at the computer's start).
bool ParseTimeGroup(const ScheduleParts& p, Schedule& s) {
  int minutes = 0;
  // "21" leaves timeMinute at -1, the whole-day mark. Any kind other than "21", or "22" with a
  // valid time, fails.
  if (p.timeKind == "21") s.timeText = {};
  else if (p.timeKind == "22" && ParseTime(p.time, minutes)) s.timeText = p.time, s.timeMinute = minutes;
  else return false;
  return true;
}

// Group B: the start date and the limit.
bool ParseRange(const ScheduleParts& p, Schedule& s) {
  if (!p.ranged) return false;
  const Reading<DayNumber> start = ReadDay(p.start);
  if (!start) return false;
  s.start = *start;
  // Any limit code other than 12 or 13 is accepted as Limit::None.
  switch (TextToInt(p.limit)) {
    case 12:
      s.limit = Limit::Count;
      s.count = TextToInt(p.limitValue);
      return s.count >= 1;
    case 13: {
      s.limit = Limit::EndDate;
      const Reading<DayNumber> end = ReadDay(p.limitValue);
      if (end) s.endDay = *end;
      return end.value.has_value();
    }
    default: return true;
  }
}

// Group A's value of a repeating schedule.
bool ParseRepetitionValue(const ScheduleParts& p, Schedule& s) {
  const std::string_view value = p.value;
  switch (s.repetition) {
    case Repetition::Weekly: s.weekday = WeekdayFromName(value); return s.weekday != 0;
    case Repetition::Monthly: s.monthDay = TextToInt(value); return s.monthDay >= 1 && s.monthDay <= 31;
    case Repetition::Yearly:
      // The "dd.mm" value gives the day from characters 0–1 and the month from characters 3–4. A
      // value of three characters or fewer gets month 0 and fails.
      s.yearDay = TextToInt(value.substr(0, std::min<std::size_t>(2, value.size())));
      s.yearMonth = value.size() > 3 ? TextToInt(value.substr(3, 2)) : 0;
      // Valid in a leap year: 31.02 matches no day of any year.
      return s.yearMonth >= 1 && s.yearMonth <= 12 && s.yearDay >= 1 &&
             s.yearDay <= DaysInMonth(2000, s.yearMonth);
    case Repetition::Interval: {
      const std::int64_t days = TextToInt(p.value), hours = TextToInt(p.hours), minutes = TextToInt(p.minutes);
      // The values "1", "2" and "30" give 1440 + 120 + 30 = 1590 minutes.
      s.step = days * 1440 + hours * 60 + minutes;
      int startTime = 0;
      if (s.step < 1 || !ParseTime(p.startTime, startTime)) return false;
      // Minute numbers count from day 0, so the first occurrence is the start day × 1440 plus the
      // start time.
      s.startMinute = s.start * 1440 + startTime;
      return true;
    }
    default: return true;
  }
}

}  // namespace

std::optional<Schedule> ParseSchedule(std::string_view field) {
  const ScheduleParts p = SplitSchedule(field);
  Schedule s;
  const int code = TextToInt(p.repetition);
  if (code < 1 || code > 6) return std::nullopt;
  s.repetition = static_cast<Repetition>(code);
  // The interval has no group C; its time comes from group B's start time instead.
  if (s.repetition != Repetition::Interval && !ParseTimeGroup(p, s)) return std::nullopt;
  // A one-time schedule reads its date from group A and never parses group B.
  if (s.repetition == Repetition::Once) {
    s.onceDate = p.value;
    const Reading<DayNumber> day = ReadDay(s.onceDate);
    if (!day) return std::nullopt;
    s.onceDay = *day;
    return s;
  }
  if (!ParseRange(p, s) || !ParseRepetitionValue(p, s)) return std::nullopt;
  return s;
}

std::int64_t LastOccurrence(const Schedule& s, std::int64_t horizon) {
  const std::int64_t c = s.count;
  switch (s.repetition) {
    case Repetition::Daily: return s.start + c - 1;
    case Repetition::Weekly: {
      // For a start on a Wednesday (3) and a Monday (1) schedule, (1 − 3) % 7 is −2 in C++. Adding
      // 7 and taking % 7 gives 5, so the first Monday is start + 5.
      const DayNumber firstMatch = s.start + ((s.weekday - IsoWeekday(static_cast<double>(s.start))) % 7 + 7) % 7;
      return firstMatch + 7 * (c - 1);
    }
    case Repetition::Monthly: return MonthlyLast(s, horizon);
    case Repetition::Yearly: return YearlyLast(s, horizon);
    case Repetition::Interval: {
      // 128-bit arithmetic keeps step × (count − 1) from overflowing before the horizon test.
      const __int128 last = static_cast<__int128>(s.startMinute) + static_cast<__int128>(s.step) * (c - 1);
      return last > horizon ? kUnbounded : static_cast<std::int64_t>(last);
    }
    default: return kUnbounded;
  }
}

}  // namespace krav
