// The planner's month view as plain values: the weeks from Monday that hold
// a month, each day with its first occurrences by time and how many it has,
// drawn from the same collection as the list. Texts are cp1251.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/dates.h"
#include "engine/occurrences.h"

namespace krav::app {

struct MonthDay {
  DayNumber day = 0;
  bool inMonth = false, today = false;
  std::vector<std::string> first;  // "09:00 Зарядка", "Весь день" ones first; at most the grid's perDay
  std::vector<int> kinds;          // the kind of each of them
  std::size_t count = 0;           // all of the day's occurrences
};

struct MonthGrid {
  int year = 0, month = 0;
  DayNumber firstDay = 0;  // the Monday the grid starts on
  int weeks = 0;
  std::vector<MonthDay> days;  // weeks * 7, from firstDay
};

// The first and last day a month's grid shows: whole weeks, Monday to Sunday.
DayNumber GridFirstDay(int year, int month);
DayNumber GridLastDay(int year, int month);

// The grid of a month from the occurrences collected over its days (at least
// GridFirstDay to GridLastDay); each day keeps its first `perDay` occurrences.
MonthGrid BuildMonthGrid(const Occurrences& list, int year, int month, DayNumber today, std::size_t perDay);

// "Декабрь 2026".
std::string MonthCaption(int year, int month);
// "ещё 3": the occurrences a cell has no room for.
std::string MoreText(std::size_t more);
// What a screen reader says of a day: "Воскресенье, 13 декабря 2026 г.,
// сегодня: 3 записи: 09:00 Зарядка; 12:00 Обед; ещё 1" or "…: нет записей".
std::string DayAccessibleText(const MonthDay& d, std::size_t shown);

// The month `delta` months from (year, month).
void AddMonths(int& year, int& month, int delta);

}  // namespace krav::app
