/*
 * Builds the month view's grid from the collected occurrences. GridFirstDay and GridLastDay widen
 * the month to whole weeks from Monday to Sunday. BuildMonthGrid counts each day's occurrences and
 * keeps only the earliest perDay of them by time. The text helpers then give the caption, the
 * "ещё" line and a day's screen-reader text from that grid, and AddMonths steps the shown month.
 */
#include "app/logic/month_grid.h"

#include <algorithm>

#include "engine/occurrence_order.h"
#include "engine/text.h"
#include "platform/encoding.h"

namespace krav::app {
namespace {

// An occurrence's time as shown in a cell: "09:00 ", or nothing for a whole day.
std::string CellTime(const OccurrenceView& v) {
  // A minute of 0 or more is a parsed time and is printed from the minute; otherwise the raw time
  // text is shown, or nothing when it is empty.
  if (v.minute >= 0) return MinuteText(v.minute) + " ";
  return v.time.empty() ? std::string() : std::string(v.time) + " ";
}

// This follows the same split as CellTime: the minute's key when the minute is set, else the key
// of the time text.
int SortKey(const OccurrenceView& v) { return v.minute >= 0 ? MinuteSortKey(v.minute) : TimeSortKey(v.time); }

// The plural form of "запись" after n.
std::string Records(std::size_t n) {
  // The last two digits decide first, so 11 to 14 take "записей"; then the last digit does: 21
  // "запись", 23 "записи", 25 "записей".
  const std::size_t tens = n % 100, ones = n % 10;
  const char* word = (tens >= 11 && tens <= 14) ? "записей"
                     : ones == 1                ? "запись"
                     : (ones >= 2 && ones <= 4) ? "записи"
                                                : "записей";
  return std::to_string(n) + " " + Ru(word);
}

}  // namespace

DayNumber GridFirstDay(int year, int month) {
  const DayNumber first = YmdToDay(year, month, 1);
  // Subtracting weekday minus one reaches Monday: a month whose first is weekday 3 starts its grid
  // two days earlier.
  return first - (IsoWeekday(static_cast<double>(first)) - 1);
}

DayNumber GridLastDay(int year, int month) {
  const DayNumber last = YmdToDay(year, month, DaysInMonth(year, month));
  return last + (7 - IsoWeekday(static_cast<double>(last)));
}

MonthGrid BuildMonthGrid(const Occurrences& list, int year, int month, DayNumber today, std::size_t perDay) {
  MonthGrid g;
  g.year = year, g.month = month;
  g.firstDay = GridFirstDay(year, month);
  // Both ends are whole weeks, so the span divides by 7, giving four to six weeks.
  g.weeks = static_cast<int>((GridLastDay(year, month) - g.firstDay + 1) / 7);
  g.days.resize(static_cast<std::size_t>(g.weeks) * 7);
  // Each day's first occurrences by time, kept as (key, occurrence) while counting.
  std::vector<std::vector<std::pair<int, std::size_t>>> best(g.days.size());
  Occurrences::Digits digits;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const OccurrenceView v = list.view(i, digits);
    const DayNumber at = v.day - g.firstDay;
    // Occurrences outside the grid's days are skipped, so a list collected over a wider span is
    // accepted.
    if (at < 0 || at >= static_cast<DayNumber>(g.days.size())) continue;
    auto& kept = best[static_cast<std::size_t>(at)];
    // count includes every occurrence of the day, even those not kept; DayAccessibleText reports
    // the difference as "ещё".
    ++g.days[static_cast<std::size_t>(at)].count;
    const std::pair<int, std::size_t> item{SortKey(v), i};
    // Each day's kept list stays sorted by (key, index), so equal times keep collection order.
    // Example with perDay 2 and keys 540 and 720 kept: a 600 drops the 720 and lands between the
    // two.
    if (kept.size() < perDay) {
      kept.insert(std::upper_bound(kept.begin(), kept.end(), item), item);
    } else if (perDay > 0 && item < kept.back()) {
      kept.pop_back();
      kept.insert(std::upper_bound(kept.begin(), kept.end(), item), item);
    }
  }
  for (std::size_t d = 0; d < g.days.size(); ++d) {
    MonthDay& day = g.days[d];
    day.day = g.firstDay + static_cast<DayNumber>(d);
    day.inMonth = DayToYmd(day.day).month == month;
    day.today = day.day == today;
    for (const auto& [key, i] : best[d]) {
      const OccurrenceView v = list.view(i, digits);
      day.first.push_back(CellTime(v) + std::string(v.description));
      day.kinds.push_back(TextToInt(v.kind));
    }
  }
  return g;
}

std::string MonthCaption(int year, int month) {
  std::string name = MonthName(month, true);
  if (!name.empty()) name[0] = UpperChar(name[0]);
  return name + " " + std::to_string(year);
}

std::string MoreText(std::size_t more) { return Ru("ещё ") + std::to_string(more); }

std::string DayAccessibleText(const MonthDay& d, std::size_t shown) {
  std::string weekday = WeekdayName(IsoWeekday(static_cast<double>(d.day)), WeekdayForm::Nominative);
  if (!weekday.empty()) weekday[0] = UpperChar(weekday[0]);
  std::string text = weekday + ", " + DateToLongText(DateToText(static_cast<double>(d.day)));
  if (d.today) text += Ru(", сегодня");
  if (d.count == 0) return text + Ru(": нет записей");
  text += ": " + Records(d.count) + ":";
  for (std::size_t i = 0; i < shown && i < d.first.size(); ++i) text += (i ? "; " : " ") + d.first[i];
  // Example: count 5, shown 3, three kept lines: 5 > 3, so "; ещё 2" is added.
  if (d.count > std::min(shown, d.first.size()))
    text += "; " + MoreText(d.count - std::min(shown, d.first.size()));
  return text;
}

void AddMonths(int& year, int& month, int delta) {
  // Months are counted from year 0, so December 2026 plus 1 is index 2026*12+12, which gives
  // January 2027.
  const int index = year * 12 + (month - 1) + delta;
  year = index / 12, month = index % 12 + 1;
}

}  // namespace krav::app
