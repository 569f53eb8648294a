// The month view's logic: whole weeks from Monday, each day's first
// occurrences by time and its count, and what a screen reader hears.
#include <gtest/gtest.h>

#include "app/logic/month_grid.h"
#include "engine/collect.h"
#include "platform/encoding.h"
#include "support.h"

namespace krav::app {
namespace {

using test::D;
using test::Record;

TEST(MonthGrid, WholeWeeksFromMonday) {
  EXPECT_EQ(GridFirstDay(2027, 2), D(2027, 2, 1));  // a Monday
  EXPECT_EQ(GridLastDay(2027, 2), D(2027, 2, 28));  // a Sunday: four weeks
  EXPECT_EQ(GridFirstDay(2026, 12), D(2026, 11, 30));
  EXPECT_EQ(GridLastDay(2026, 12), D(2027, 1, 3));
  int year = 2026, month = 12;
  AddMonths(year, month, 1);
  EXPECT_EQ(year * 100 + month, 202701);
  AddMonths(year, month, -13);
  EXPECT_EQ(year * 100 + month, 202512);
  EXPECT_EQ(Cp1251ToUtf8(MonthCaption(2026, 12)), "Декабрь 2026");
}

// A day keeps its earliest occurrences, whole days first, and counts them all.
TEST(MonthGrid, EachDayKeepsItsFirstOccurrencesAndCountsTheRest) {
  test::TempRoot t;
  Lines store;
  for (const char* time : {"18:00", "07:30", "12:00", "09:15", "23:59"})
    store.push_back(Record("3", std::string("1|") + "15.12.2026", "", std::string("22|") + time, Ru("в ") + time));
  store.push_back(Record("3", "1|15.12.2026", "", "21", Ru("весь день")));
  store.push_back(Record("3", "2", "11|01.12.2026|00:00", "22|08:00", Ru("зарядка")));
  t.write(t.data("mess.dat"), store);
  Occurrences list;
  ASSERT_TRUE(CollectOccurrences(list, static_cast<double>(GridFirstDay(2026, 12)),
                                 static_cast<double>(GridLastDay(2026, 12)), t.root(), t.user()));
  const MonthGrid g = BuildMonthGrid(list, 2026, 12, D(2026, 12, 13), 3);
  ASSERT_EQ(g.weeks, 5);
  const MonthDay& d15 = g.days[static_cast<std::size_t>(D(2026, 12, 15) - g.firstDay)];
  EXPECT_EQ(d15.count, 7u);
  ASSERT_EQ(d15.first.size(), 3u);
  EXPECT_EQ(Cp1251ToUtf8(d15.first[0]), "весь день");
  EXPECT_EQ(Cp1251ToUtf8(d15.first[1]), "07:30 в 07:30");
  EXPECT_EQ(Cp1251ToUtf8(d15.first[2]), "08:00 зарядка");
  EXPECT_EQ(Cp1251ToUtf8(DayAccessibleText(d15, 2)),
            "Вторник, 15 декабря 2026 г.: 7 записей: весь день; 07:30 в 07:30; ещё 5");
  const MonthDay& d13 = g.days[static_cast<std::size_t>(D(2026, 12, 13) - g.firstDay)];
  EXPECT_TRUE(d13.today);
  EXPECT_EQ(Cp1251ToUtf8(DayAccessibleText(d13, 3)),
            "Воскресенье, 13 декабря 2026 г., сегодня: 1 запись: 08:00 зарядка");
  const MonthDay& before = g.days[0];  // 30 November: before the start of "зарядка"
  EXPECT_FALSE(before.inMonth);
  EXPECT_EQ(Cp1251ToUtf8(DayAccessibleText(before, 3)), "Понедельник, 30 ноября 2026 г.: нет записей");
}

}  // namespace
}  // namespace krav::app
