// "Быстрая запись": every form of the phrase, each giving the record the
// record editor writes for the same choices, and the refusals with a reason.
#include <gtest/gtest.h>

#include "app/logic/quick_entry.h"
#include "engine/collect.h"
#include "engine/record.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "support.h"

namespace krav::app {
namespace {

// Wednesday 09.12.2026, 10:00.
DateTime Wednesday10() { return MakeDateTime(2026, 12, 9, 10, 0); }

// The record the editor writes for a reminder of these choices.
std::string EditorRecord(const RecurrenceState& r, const std::string& text) {
  // Goes through BuildRecordLine with empty operation and command lists, the same call Record
  // below applies to the quick entry's own record, so the two strings differ only where the states
  // differ.
  EditorState s;
  s.kind = 3;
  s.recurrence = r;
  s.reminderText = text;
  return BuildRecordLine(s, {}, {});
}

// The start date and time are those of the test's Wednesday at midnight, the values a parsed
// phrase must carry in the range fields it does not use. An empty time selects kAtStart, so
// "позвонить маме" expects an all-day once record for 09.12.2026.
RecurrenceState Once(const std::string& date, const std::string& time = "") {
  RecurrenceState r;
  r.onceDate = date;
  r.startDate = "09.12.2026";
  r.startTime = "00:00";
  r.timeKind = time.empty() ? kAtStart : kAtTime;
  r.time = time;
  return r;
}

// Repeating states share Once's start date, start time and time kind; only onceDate is emptied and
// the repetition is set.
RecurrenceState Repeating(int repetition, const std::string& time = "") {
  RecurrenceState r = Once("", time);
  r.onceDate.clear();
  r.repetition = repetition;
  return r;
}

// When a phrase did not give exactly one record, the count and the converted reason become the
// compared string, so a failing case prints why it was refused instead of an empty line.
std::string Record(const QuickEntry& q) {
  if (q.records.size() != 1) return std::to_string(q.records.size()) + " records: " + Cp1251ToUtf8(q.why);
  return BuildRecordLine(q.records[0], {}, {});
}

// Weekday counts from 0 for Monday: "по понедельникам" expects 0, "каждую среду" 2 and "каждое
// воскресенье" 6.
RecurrenceState WeeklyOn(int weekday, const std::string& time = "") {
  RecurrenceState r = Repeating(kWeekly, time);
  r.weekday = weekday;
  return r;
}

TEST(QuickEntry, EveryFormGivesTheEditorsRecord) {
  // Each starts as a plain repeating state and gets the one field its phrase fills: the 15th of
  // the month, 08.03 or 09.05.
  RecurrenceState monthly = Repeating(kMonthly), yearly = Repeating(kYearly), may9 = Repeating(kYearly);
  monthly.monthDay = 15;
  yearly.yearDay = "08.03";
  may9.yearDay = "09.05";
  const struct {
    const char* phrase;
    RecurrenceState expected;
    const char* text;
  } cases[] = {
      {"позвонить маме", Once("09.12.2026"), "позвонить маме"},
      {"сегодня в 18:30 забрать посылку", Once("09.12.2026", "18:30"), "забрать посылку"},
      {"завтра 9:05 врач", Once("10.12.2026", "09:05"), "врач"},
      {"9:00 завтра позвонить маме", Once("10.12.2026", "09:00"), "позвонить маме"},
      {"в 10 утра завтра анализы", Once("10.12.2026", "10:00"), "анализы"},
      {"Послезавтра купить хлеб", Once("11.12.2026"), "купить хлеб"},
      {"25.12 в 10:00 подарки", Once("25.12.2026", "10:00"), "подарки"},
      {"01.02 оплатить страховку", Once("01.02.2027"), "оплатить страховку"},  // already past this year
      {"15.03.2027 12:00 налог", Once("15.03.2027", "12:00"), "налог"},
      {"31.12.2999 конец", Once("31.12.2999"), "конец"},
      {"15 января день рождения Пети", Once("15.01.2027"), "день рождения Пети"},
      {"31 декабря в 23:00 ёлка", Once("31.12.2026", "23:00"), "ёлка"},
      {"1 марта 2028 г. переезд", Once("01.03.2028"), "переезд"},
      {"в пятницу 19:00 кино", Once("11.12.2026", "19:00"), "кино"},
      {"во вторник отчёт", Once("15.12.2026"), "отчёт"},
      {"в среду планёрка", Once("16.12.2026"), "планёрка"},  // today is Wednesday: the next one
      {"в 9 часов вечера сериал", Once("09.12.2026", "21:00"), "сериал"},
      {"в 7 вечера ужин", Once("09.12.2026", "19:00"), "ужин"},
      {"в 12 дня обед", Once("09.12.2026", "12:00"), "обед"},
      {"завтра в 2 ночи поезд", Once("10.12.2026", "02:00"), "поезд"},
      {"в 21.30 таблетка", Once("09.12.2026", "21:30"), "таблетка"},
      {"21.30 таблетка", Once("09.12.2026", "21:30"), "таблетка"},
      {"завтра 10.11 звонок", Once("10.12.2026", "10:11"), "звонок"},  // a date was given: a time
      {"10.11 звонок", Once("10.11.2027"), "звонок"},
      {"в полдень обед", Once("09.12.2026", "12:00"), "обед"},
      {"10:00 дня рождения открытки", Once("09.12.2026", "10:00"), "дня рождения открытки"},
      {"через 20 минут чайник", Once("09.12.2026", "10:20"), "чайник"},
      {"через час созвон", Once("09.12.2026", "11:00"), "созвон"},
      {"через полчаса выйти", Once("09.12.2026", "10:30"), "выйти"},
      {"через 10 мин духовка", Once("09.12.2026", "10:10"), "духовка"},
      {"через 2 часа 30 минут стирка", Once("09.12.2026", "12:30"), "стирка"},
      {"через 15 часов будильник", Once("10.12.2026", "01:00"), "будильник"},
      {"через 3 дня забрать очки", Once("12.12.2026"), "забрать очки"},
      {"через 3 дня в 10:00 забрать очки", Once("12.12.2026", "10:00"), "забрать очки"},
      {"через неделю отзыв", Once("16.12.2026"), "отзыв"},
      {"каждую среду в 09:00 полить цветы", WeeklyOn(2, "09:00"), "полить цветы"},
      {"по понедельникам 8:00 планёрка", WeeklyOn(0, "08:00"), "планёрка"},
      {"каждое воскресенье звонок", WeeklyOn(6), "звонок"},
      {"каждое 15 число платёж", monthly, "платёж"},
      {"каждый год 08.03 поздравить", yearly, "поздравить"},
      {"ежегодно 9 мая парад", may9, "парад"},
      {"каждый день 07:30 зарядка", Repeating(kDaily, "07:30"), "зарядка"},
      {"ежедневно в 22:00 таблетки", Repeating(kDaily, "22:00"), "таблетки"},
      {"в 23:59 спать", Once("09.12.2026", "23:59"), "спать"},
      {"завтра, 9:00, позвонить", Once("10.12.2026", "09:00"), "позвонить"},
      {"перейти через дорогу", Once("09.12.2026"), "перейти через дорогу"},
      {"купить хлеба на 2 дня", Once("09.12.2026"), "купить хлеба на 2 дня"},
      {"как и каждый год ёлка", Once("09.12.2026"), "как и каждый год ёлка"},
  };
  // Worked cases against Wednesday 09.12.2026 10:00: "через 15 часов" is 10:00 + 15 h = 25:00, so
  // 10.12 at 01:00. "01.02" has passed this year, so it means 2027. "в среду" said on a Wednesday
  // means 16.12. "21.30" cannot be a date (month 30), so it is a time, while "10.11" alone is a
  // date and becomes 10:11 only after "завтра".
  for (const auto& c : cases) {
    const QuickEntry q = ReadQuickEntry(Ru(c.phrase), Wednesday10());
    EXPECT_EQ(Record(q), EditorRecord(c.expected, Ru(c.text))) << c.phrase;
    // A phrase that yields a record must leave no refusal reason behind.
    EXPECT_TRUE(q.why.empty()) << c.phrase << ": " << Cp1251ToUtf8(q.why);
    EXPECT_FALSE(q.understood.empty()) << c.phrase;
  }
  // What was understood reads back the choices.
  const auto understood = [](const char* phrase) {
    return Cp1251ToUtf8(ReadQuickEntry(Ru(phrase), Wednesday10()).understood);
  };
  // The summary gives the word that was read, the full date, the time or "весь день", then the
  // text after a colon. A weekly summary names the day in the plural and says it starts today.
  EXPECT_EQ(understood("завтра 9:05 врач"), "завтра, 10.12.2026, 09:05: врач");
  EXPECT_EQ(understood("в пятницу кино"), "пятница, 11.12.2026, весь день: кино");
  EXPECT_EQ(understood("каждую среду в 09:00 полить цветы"), "по средам, 09:00, с сегодняшнего дня: полить цветы");
}

// Five weekly records, Monday to Friday, said so before they are saved.
TEST(QuickEntry, EveryWorkingDayIsFiveWeeklyRecords) {
  // Both wordings must give the same five states, checked index by index against WeeklyOn(0..4) at
  // 07:00, Monday first.
  for (const char* phrase : {"каждый будний день в 7:00 зарядка", "по будним дням 7:00 зарядка"}) {
    const QuickEntry q = ReadQuickEntry(Ru(phrase), Wednesday10());
    ASSERT_EQ(q.records.size(), 5u) << phrase << ": " << Cp1251ToUtf8(q.why);
    for (int d = 0; d < 5; ++d)
      EXPECT_EQ(BuildRecordLine(q.records[static_cast<std::size_t>(d)], {}, {}),
                EditorRecord(WeeklyOn(d, "07:00"), Ru("зарядка")));
    // The summary must warn that five records will be written, since one phrase saves several
    // lines.
    EXPECT_NE(Cp1251ToUtf8(q.understood).find("пять записей"), std::string::npos) << Cp1251ToUtf8(q.understood);
  }
}

TEST(QuickEntry, APhraseThatDoesNotReadSaysWhyAndGivesNoRecord) {
  // Each refusal must come with a reason. The cases cover empty or blank input, a when with no
  // text, impossible clock values and dates, times already past at 10:00 today, dates in 3000,
  // shifts of zero, shifts in years or very large week counts, and two whens that contradict each
  // other.
  for (const char* phrase : {"",
                             "   ",
                             "завтра",
                             "завтра 10:00",
                             "25:00 встать",
                             "12:60 встать",
                             "32.12 праздник",
                             "31.02.2027 x",
                             "через минут чай",
                             "через 5 лет чай",
                             "через 0 минут чай",
                             "каждое 32 число x",
                             "каждый год 31.02 x",
                             "каждый год",
                             "сегодня 09:00 уже было",
                             "01.12.2026 прошло",
                             "01.01.3000 конец",
                             "через день полить",
                             "через 99999 недель x",
                             "через 9999 недель 9999 недель 9999 недель 9999 недель 9999 недель 9999 недель x",
                             "в 13 утра x",
                             "в 25 x",
                             "30 февраля x",
                             "15 января 3000 x",
                             "в 9 обед",  // 9:00 has passed today
                             "через 20 минут в 11:00 чай",
                             "в 11:00 через 20 минут чай"}) {
    const QuickEntry q = ReadQuickEntry(Ru(phrase), Wednesday10());
    EXPECT_TRUE(q.records.empty()) << phrase;
    EXPECT_FALSE(q.why.empty()) << phrase;
  }
  // A 1001-character phrase with no when in it is still refused, though short text with no when,
  // such as "позвонить маме", is accepted.
  EXPECT_TRUE(ReadQuickEntry(std::string(1001, 'a'), Wednesday10()).records.empty());
}

// A date, time or repetition the reader did not take is never left in the
// text of a saved reminder: the phrase is refused, naming it.
TEST(QuickEntry, AWhenLeftInTheTextIsRefusedNamingIt) {
  // Each case names the quoted fragment the refusal must contain. "10:00 11:00 звонок" shows that
  // the first time is taken and the second is the one named.
  const struct {
    const char* phrase;
    const char* named;
  } cases[] = {
      {"позвонить маме завтра", "«завтра»"},
      {"завтра 9:00 позвонить маме сегодня", "«сегодня»"},
      {"завтра 25.12 подарки", "«25.12»"},
      {"день рождения Пети 15 января", "«15 января»"},
      {"полить цветы в среду", "«в среду»"},
      {"встреча в 9", "«в 9»"},
      {"созвон в 10 утра", "«в 10 утра»"},
      {"стирка через 2 часа", "«через 2 часа»"},
      {"зарядка каждый день", "«каждый день»"},
      {"планёрка по понедельникам", "«по понедельникам»"},
      {"завтра каждую среду полив", "«каждую среду»"},
      {"10:00 11:00 звонок", "«11:00»"},
      {"звонок 10:00", "«10:00»"},
      {"таблетки ежедневно", "«ежедневно»"},
      {"позвонить 30 февраля", "«30 февраля»"},
      {"встать в 25 часов", "«в 25»"},
  };
  for (const auto& c : cases) {
    const QuickEntry q = ReadQuickEntry(Ru(c.phrase), Wednesday10());
    EXPECT_TRUE(q.records.empty()) << c.phrase;
    EXPECT_NE(Cp1251ToUtf8(q.why).find(c.named), std::string::npos) << c.phrase << ": " << Cp1251ToUtf8(q.why);
  }
}

// A NUL or a separator pasted into the text is dropped: the record saved is
// one every reader takes back.
TEST(QuickEntry, ACharacterTheRecordsReaderRefusesNeverReachesTheStore) {
  // The explicit length 4 keeps the embedded NUL. Of the four bytes, the NUL and \x01 are dropped,
  // and x and y stay in the text.
  const QuickEntry q = ReadQuickEntry(Ru("завтра врач") + std::string("\0x\x01y", 4), Wednesday10());
  ASSERT_EQ(q.records.size(), 1u) << Cp1251ToUtf8(q.why);
  const std::string line = BuildRecordLine(q.records[0], {}, {});
  // ReadRecord must accept the saved line and give back the text without the dropped bytes.
  const RecordReading back = ReadRecord(line);
  ASSERT_TRUE(back.record) << back.why;
  EXPECT_EQ(back.record->text, Ru("врач") + "xy");
}

// All the records of a phrase are saved in one update of the store.
TEST(QuickEntry, SavesEveryRecordOfAPhraseTogether) {
  test::TempRoot t;
  const QuickEntry q = ReadQuickEntry(Ru("по будним дням 7:00 зарядка"), Wednesday10());
  // The five weekday records go to mess.dat in one save; the last stored line must equal the fifth
  // record, Friday's.
  const SaveResult saved = SaveQuickEntry(q, t.root(), t.user());
  ASSERT_TRUE(saved.saved) << Cp1251ToUtf8(saved.message);
  const Lines store = t.read(t.data("mess.dat"));
  ASSERT_EQ(store.size(), 5u);
  EXPECT_EQ(store[4], BuildRecordLine(q.records[4], {}, {}));
  // A refused phrase saves nothing, and the store keeps its five lines.
  EXPECT_FALSE(SaveQuickEntry(ReadQuickEntry(Ru("завтра"), Wednesday10()), t.root(), t.user()).saved);
  EXPECT_EQ(t.read(t.data("mess.dat")).size(), 5u);
}

// What quick entry saves, the engine shows on the days it names.
TEST(QuickEntry, TheSavedReminderFiresOnItsDays) {
  test::TempRoot t;
  test::FixedClock clock(Wednesday10());
  const QuickEntry q = ReadQuickEntry(Ru("каждую пятницу в 19:00 кино"), Wednesday10());
  ASSERT_EQ(q.records.size(), 1u);
  ASSERT_TRUE(SaveQuickEntry(q, t.root(), t.user()).saved);
  Lines out;
  // Collects from now to 31.12.2026. The Fridays in that span are the 11th, 18th and 25th of
  // December, so exactly three dates are expected.
  ASSERT_TRUE(CollectRange(out, Wednesday10(), MakeDateTime(2026, 12, 31), t.root(), t.user(), {false, false}));
  std::vector<std::string> whens;
  // Field 1 of each collected line split on kSep4, then field 2 of that split on kSep3, holds the
  // date and time compared below.
  for (const auto& l : out) whens.push_back(GetField(GetField(l, kSep4, 1), kSep3, 2));
  EXPECT_EQ(whens, (std::vector<std::string>{"11.12.2026 19:00", "18.12.2026 19:00", "25.12.2026 19:00"}));
}

}  // namespace
}  // namespace krav::app
