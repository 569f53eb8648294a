#include "app/logic/quick_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <utility>

#include "app/logic/recurrence.h"
#include "engine/store.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "shell/paths.h"

namespace krav::app {
namespace {

constexpr std::size_t kLongestPhrase = 1000;

// What the words of a phrase say so far; `at` is the first word not read.
struct Phrase {
  std::vector<std::string> words;  // as typed
  std::vector<std::string> low;    // lower case, a trailing comma dropped
  DateTime now = 0;
  DayNumber today = 0;
  RecurrenceState r;
  std::vector<int> weekdays;  // the weekly records' days, 0 Monday
  std::size_t at = 0;
  bool hasWhen = false, hasTime = false;
  std::string when;  // what the when part reads as, for `understood`
  int minute = -1;
  DayNumber onceDay = 0;
  bool momentGiven = false;  // "через 20 минут": the day and time at once
  std::string why;           // set when the phrase is refused

  const std::string& word(std::size_t i) const {
    static const std::string none;
    return i < low.size() ? low[i] : none;
  }
  bool is(std::size_t i, const char* utf8) const { return i < low.size() && low[i] == Ru(utf8); }
  bool isAny(std::size_t i, std::initializer_list<const char*> utf8) const {
    for (const char* w : utf8)
      if (is(i, w)) return true;
    return false;
  }
};

// How far a reader got: nothing of its form, read (`at` moved on), or a
// form of its own that says something impossible (`why` set).
enum class Step { None, Read, Refused };

Step Refuse(Phrase& p, std::string why) {
  p.why = std::move(why);
  return Step::Refused;
}

void SplitWords(Phrase& p, std::string_view phrase) {
  std::string word;
  const auto take = [&p, &word] {
    if (word.empty()) return;
    std::string low = LowerText(word);
    if (low.size() > 1 && low.back() == ',') low.pop_back();
    p.words.push_back(std::move(word));
    p.low.push_back(std::move(low));
    word.clear();
  };
  for (char c : phrase) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\xA0') take();
    else word += c;
  }
  take();
}

// A number of at most `digits` digits; -1 for any other word.
int NumberWord(const std::string& w, std::size_t digits) {
  return !w.empty() && w.size() <= digits && IsDigitText(w) ? TextToInt(w) : -1;
}

// 0 Monday .. 6 Sunday of a weekday's name in the form `form`; -1 otherwise.
int WeekdayIn(const std::string& w, WeekdayForm form) {
  for (int d = 1; d <= 7; ++d)
    if (w == WeekdayName(d, form)) return d - 1;
  return -1;
}

// 1..12 of a month's name as it follows a day ("января"); 0 otherwise.
int MonthOfName(const std::string& w) {
  for (int m = 1; m <= 12; ++m)
    if (w == MonthName(m, false)) return m;
  return 0;
}

// Digits with ':' or '.' between them: what a date or a time looks like.
bool LooksLikeDateOrTime(const std::string& w) {
  if (w.empty() || w.size() > 10 || w.find_first_of(":.") == std::string::npos) return false;
  for (char c : w)
    if (!(c >= '0' && c <= '9') && c != ':' && c != '.') return false;
  return true;
}

// "ДД.ММ" or "15 января" at word i, a day of some year (29.02 included):
// the number of its words, 0 when there is none.
std::size_t DayMonthAt(const Phrase& p, std::size_t i, int& day, int& month) {
  const std::string& w = p.word(i);
  const std::size_t point = w.find('.');
  if (point != std::string::npos && point >= 1 && point <= 2 && w.size() == point + 3) {
    day = NumberWord(w.substr(0, point), 2), month = NumberWord(w.substr(point + 1), 2);
    return day > 0 && month > 0 && IsValidYmd(2000, month, day) ? 1 : 0;
  }
  day = NumberWord(w, 2), month = MonthOfName(p.word(i + 1));
  return day > 0 && month > 0 && IsValidYmd(2000, month, day) ? 2 : 0;
}

std::string DayText(DayNumber d) { return DateToText(static_cast<double>(d)); }

std::string Quoted(const Phrase& p, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < p.words.size(); ++i) out += (out.empty() ? "" : " ") + p.words[i];
  return Ru("«") + out + Ru("»");
}

// "сегодня", "завтра", "послезавтра", "в понедельник", "во вторник".
Step ReadDayWord(Phrase& p) {
  const std::size_t i = p.at;
  const int weekday = p.isAny(i, {"в", "во"}) ? WeekdayIn(p.word(i + 1), WeekdayForm::Accusative) : -1;
  if (p.is(i, "сегодня")) {
    p.onceDay = p.today, p.at = i + 1;
  } else if (p.is(i, "завтра")) {
    p.onceDay = p.today + 1, p.at = i + 1;
  } else if (p.is(i, "послезавтра")) {
    p.onceDay = p.today + 2, p.at = i + 1;
  } else if (weekday >= 0) {  // the next such day after today
    const int ahead = (weekday + 1 - IsoWeekday(static_cast<double>(p.today)) + 7) % 7;
    p.onceDay = p.today + (ahead == 0 ? 7 : ahead), p.at = i + 2;
  } else {
    return Step::None;
  }
  return Step::Read;
}

// The first day of `month` and `day` from today on, in the next few years
// (29.02 waits for a leap year).
std::optional<DayNumber> NextDayOf(DayNumber today, int month, int day) {
  const int year = DayToYmd(today).year;
  for (int y = year; y <= year + 8 && y <= kLatestYear; ++y)
    if (IsValidYmd(y, month, day) && YmdToDay(y, month, day) >= today) return YmdToDay(y, month, day);
  return std::nullopt;
}

// "ДД.ММ.ГГГГ", or "ДД.ММ" and "15 января" (this year, or the next when
// past), or "15 января 2027" (with "г." or "года" after it, if said).
Step ReadDate(Phrase& p) {
  const std::string& w = p.word(p.at);
  if ((w.size() == 10 || w.size() == 8) && w[2] == '.' && w[5] == '.' && LooksLikeDateOrTime(w)) {
    const Reading<DayNumber> d = ReadDay(w);
    if (!d) return Refuse(p, Ru("Такой даты нет: ") + Quoted(p, p.at, p.at + 1) + Ru(" (годы — до 2999)."));
    p.onceDay = *d, p.at += 1;
    return Step::Read;
  }
  int day = 0, month = 0;
  std::size_t n = DayMonthAt(p, p.at, day, month);
  if (n == 0 && NumberWord(w, 2) >= 0 && MonthOfName(p.word(p.at + 1)) > 0)
    return Refuse(p, Ru("Такой даты нет: ") + Quoted(p, p.at, p.at + 2) + ".");
  if (n == 0) return Step::None;
  const int year = n == 2 ? NumberWord(p.word(p.at + 2), 4) : -1;
  if (year >= 0) {
    n += p.isAny(p.at + 3, {"г", "г.", "года"}) ? 2 : 1;
    if (year < 1753 || year > kLatestYear || !IsValidYmd(year, month, day))
      return Refuse(p, Ru("Такой даты нет: ") + Quoted(p, p.at, p.at + n) + Ru(" (годы — с 1753 по 2999)."));
    p.onceDay = YmdToDay(year, month, day);
  } else if (const std::optional<DayNumber> next = NextDayOf(p.today, month, day)) {
    p.onceDay = *next;
  } else {
    return Refuse(p, Ru("Такой даты в ближайшие годы нет: ") + Quoted(p, p.at, p.at + n) + ".");
  }
  p.at += n;
  return Step::Read;
}

// One part of "через ...": "20 минут", "2 часа", "час", "полчаса", "3 дня",
// "неделю"; the words it takes, 0 for none. "через день" is not one: it
// says "every other day" as often as "in a day".
std::size_t DurationPartAt(const Phrase& p, std::size_t i, long long& minutes, long long& days) {
  if (p.is(i, "полчаса")) return minutes += 30, 1;
  if (p.is(i, "полтора") && p.is(i + 1, "часа")) return minutes += 90, 2;
  const int number = NumberWord(p.word(i), 4);
  const long long n = number < 0 ? 1 : number;
  const std::size_t unit = number < 0 ? i : i + 1;
  if (number < 0 && !p.isAny(unit, {"час", "минуту", "неделю"})) return 0;
  if (p.isAny(unit, {"минуту", "минуты", "минут", "мин", "мин."})) minutes += n;
  else if (p.isAny(unit, {"час", "часа", "часов", "ч", "ч."})) minutes += 60 * n;
  else if (p.isAny(unit, {"день", "дня", "дней"})) days += n;
  else if (p.isAny(unit, {"неделю", "недели", "недель"})) days += 7 * n;
  else return 0;
  return unit - i + 1;
}

// "через 20 минут", "через 2 часа 30 минут": a moment, its time given;
// "через 3 дня", "через неделю": a day, a time may follow.
Step ReadAfter(Phrase& p) {
  if (!p.is(p.at, "через")) return Step::None;
  long long minutes = 0, days = 0;
  std::size_t i = p.at + 1;
  for (std::size_t n = 0; (n = DurationPartAt(p, i, minutes, days)) > 0;) i += n;
  if (i == p.at + 1)
    return Refuse(p, Ru("После «через» нужно, через сколько: «через 20 минут», «через 2 часа 30 минут», "
                        "«через 3 дня»."));
  if (minutes == 0 && days == 0) return Refuse(p, Ru("Через 0 минут — это уже сейчас."));
  if (minutes > 0 && p.hasTime)
    return Refuse(p, Ru("«через» с часами или минутами уже говорит, во сколько напомнить: время здесь лишнее."));
  const long long moment = std::llround(p.now * 1440.0) + days * 1440 + minutes;
  if (days + minutes / 1440 > 400000 || DayToYmd(moment / 1440).year > kLatestYear)
    return Refuse(p, Ru("Так далеко вперёд напомнить нельзя: даты — до 2999 года."));
  p.onceDay = moment / 1440;
  if (minutes > 0) p.minute = static_cast<int>(moment % 1440), p.hasTime = p.momentGiven = true;
  p.at = i;
  return Step::Read;
}

// The number of words from i that are exactly `words`; 0 when they differ.
std::size_t Says(const Phrase& p, std::size_t i, std::initializer_list<const char*> words) {
  std::size_t n = 0;
  for (const char* w : words)
    if (!p.is(i + n++, w)) return 0;
  return n;
}

// "каждый день", "ежедневно", "каждый будний день", "по будним дням", "по будням".
Step ReadDaily(Phrase& p) {
  const std::size_t i = p.at;
  if (const std::size_t n = std::max(Says(p, i, {"ежедневно"}), Says(p, i, {"каждый", "день"}))) {
    p.r.repetition = kDaily, p.at = i + n;
    p.when = Ru("каждый день");
  } else if (const std::size_t k =
                 std::max({Says(p, i, {"каждый", "будний", "день"}), Says(p, i, {"по", "будним", "дням"}),
                           Says(p, i, {"по", "будням"})})) {
    p.r.repetition = kWeekly, p.weekdays = {0, 1, 2, 3, 4}, p.at = i + k;
    p.when = Ru("по будним дням — пять записей: по понедельникам, вторникам, средам, четвергам и пятницам");
  } else {
    return Step::None;
  }
  return Step::Read;
}

// "каждую среду", "каждый вторник", "каждое воскресенье", "по средам".
Step ReadWeekly(Phrase& p) {
  const std::size_t i = p.at;
  int weekday = -1;
  if (p.isAny(i, {"каждый", "каждую", "каждое"})) {
    weekday = WeekdayIn(p.word(i + 1), WeekdayForm::Accusative);
    if (weekday < 0) weekday = WeekdayIn(p.word(i + 1), WeekdayForm::Nominative);
  } else if (p.is(i, "по")) {
    weekday = WeekdayIn(p.word(i + 1), WeekdayForm::Dative);
  }
  if (weekday < 0) return Step::None;
  p.r.repetition = kWeekly, p.weekdays = {weekday}, p.at = i + 2;
  p.when = Ru("по ") + WeekdayName(weekday + 1, WeekdayForm::Dative);
  return Step::Read;
}

// "каждое 15 число".
Step ReadMonthly(Phrase& p) {
  const std::size_t i = p.at;
  const int n = NumberWord(p.word(i + 1), 4);
  if (!p.is(i, "каждое") || n < 0 || !p.is(i + 2, "число")) return Step::None;
  if (n < 1 || n > 31) return Refuse(p, Ru("Число месяца — от 1 до 31."));
  p.r.repetition = kMonthly, p.r.monthDay = n, p.at = i + 3;
  p.when = Ru("каждое ") + std::to_string(n) + Ru(" число");
  return Step::Read;
}

// "каждый год 08.03", "каждый год 8 марта", "ежегодно 8 марта".
Step ReadYearly(Phrase& p) {
  const std::size_t i = p.at + std::max(Says(p, p.at, {"каждый", "год"}), Says(p, p.at, {"ежегодно"}));
  if (i == p.at) return Step::None;
  int day = 0, month = 0;
  const std::size_t n = DayMonthAt(p, i, day, month);
  if (n == 0) return Refuse(p, Ru("После «каждый год» нужен день: «каждый год 08.03» или «каждый год 8 марта»."));
  char dayMonth[8];
  std::snprintf(dayMonth, sizeof dayMonth, "%02d.%02d", day, month);
  p.r.repetition = kYearly, p.r.yearDay = dayMonth, p.at = i + n;
  p.when = Ru("каждый год ") + dayMonth;
  return Step::Read;
}

// The when part at word `at`.
Step ReadWhen(Phrase& p) {
  for (Step (*reader)(Phrase&) :
       {ReadDayWord, ReadAfter, ReadDaily, ReadWeekly, ReadMonthly, ReadYearly, ReadDate})
    if (const Step s = reader(p); s != Step::None) return s;
  return Step::None;
}

// "ЧЧ:ММ" or "ЧЧ.ММ" as a minute of the day; -1 for a word of another form,
// -2 for that form with no such time.
int ClockWord(const std::string& w) {
  const std::size_t sep = w.find_first_of(":.");
  if (sep == std::string::npos || sep == 0 || sep > 2 || w.size() != sep + 3) return -1;
  const int h = NumberWord(w.substr(0, sep), 2), m = NumberWord(w.substr(sep + 1), 2);
  if (h < 0 || m < 0) return -1;
  return h <= 23 && m <= 59 ? h * 60 + m : -2;
}

// The hour "h утра|дня|вечера|ночи" names; -1 when they do not fit
// together, -2 when `part` is no part of the day.
int HourOfDayPart(int h, const std::string& part) {
  if (part == Ru("утра")) return h <= 11 ? h : -1;
  // "дня" that does not fit is left to the text: "10:00 дня рождения".
  if (part == Ru("дня")) return h == 12 || (h >= 13 && h <= 17) ? h : h >= 1 && h <= 5 ? h + 12 : -2;
  if (part == Ru("вечера")) return h >= 17 && h <= 23 ? h : h >= 5 && h <= 11 ? h + 12 : -1;
  if (part == Ru("ночи"))
    return h == 12 ? 0 : h <= 4 || (h >= 21 && h <= 23) ? h : h >= 9 && h <= 11 ? h + 12 : -1;
  return -2;
}

// The time: "ЧЧ:ММ", "ЧЧ.ММ", perhaps after "в"; "в 9", "в 9 часов", each
// perhaps with "утра", "дня", "вечера" or "ночи"; "в полдень", "в полночь".
Step ReadTime(Phrase& p) {
  const bool after = p.isAny(p.at, {"в", "во"});
  const std::size_t i = p.at + (after ? 1 : 0);
  std::size_t next = i + 1;
  int minute = ClockWord(p.word(i));
  if (minute == -1 && after && p.isAny(i, {"полдень", "полночь"})) {
    minute = p.is(i, "полдень") ? 12 * 60 : 0;
  } else if (minute == -1 && after) {  // "в 9", "в 7 вечера"; not "в 5 мая"
    const int h = NumberWord(p.word(i), 2);
    if (h < 0 || MonthOfName(p.word(next)) > 0) return Step::None;
    if (p.isAny(next, {"час", "часа", "часов", "ч", "ч."})) ++next;
    minute = h <= 23 ? h * 60 : -2;
  } else if (minute == -1) {
    return Step::None;
  }
  if (minute == -2)
    return Refuse(
        p, Ru(p.word(i).find('.') != std::string::npos ? "Такой даты или времени нет: " : "Такого времени нет: ") +
               Quoted(p, i, i + 1) + Ru("; часы — от 0 до 23, минуты — от 00 до 59."));
  if (const int h = HourOfDayPart(minute / 60, p.word(next)); h != -2) {
    if (h < 0) return Refuse(p, Ru("Такого времени нет: ") + Quoted(p, i, next + 1) + ".");
    minute = h * 60 + minute % 60, ++next;
  }
  p.minute = minute, p.at = next;
  return Step::Read;
}

// When and time at the start, in either order, each once.
bool ReadLead(Phrase& p) {
  using Reader = Step (*)(Phrase&);
  const std::pair<bool*, Reader> parts[] = {{&p.hasWhen, ReadWhen}, {&p.hasTime, ReadTime}};
  for (;;) {
    const std::size_t before = p.at;
    for (const auto& [given, reader] : parts) {
      if (*given) continue;
      const Step s = reader(p);
      if (s == Step::Refused) return false;
      if (s == Step::Read) *given = true;
    }
    if (p.at == before) return true;
  }
}

// The first date, time or repetition in the words from `from` on, quoted:
// what the reader would have read at the start. Empty when there is none.
std::string UnreadWhen(const Phrase& read, std::size_t from) {
  Phrase probe = read;
  for (std::size_t j = from; j < read.low.size(); ++j) {
    if (LooksLikeDateOrTime(read.low[j])) return Quoted(read, j, j + 1);
    probe.at = j, probe.hasTime = false;
    const Step when = ReadWhen(probe);
    // "через дорогу", "как каждый год": words of the text, not a when misread.
    const bool loose = when == Step::Refused && probe.isAny(j, {"через", "каждый", "ежегодно"});
    if ((when != Step::None && !loose) || ReadTime(probe) != Step::None)
      return Quoted(read, j, std::max(probe.at, j + 2));
  }
  return {};
}

// The one-time date, unless it has passed.
bool SetOnceDate(Phrase& p) {
  const int minuteNow = static_cast<int>(std::llround((p.now - static_cast<double>(p.today)) * 1440.0));
  if (p.onceDay < p.today || (p.onceDay == p.today && p.minute >= 0 && p.minute < minuteNow)) {
    p.why = Ru("Это время уже прошло.");
    return false;
  }
  p.r.onceDate = DayText(p.onceDay);
  p.when = (p.onceDay == p.today ? Ru("сегодня")
            : p.onceDay == p.today + 1
                ? Ru("завтра")
                : WeekdayName(IsoWeekday(static_cast<double>(p.onceDay)), WeekdayForm::Nominative)) +
           ", " + p.r.onceDate.text();
  return true;
}

// The reminders the phrase makes, checked as the editor checks them.
QuickEntry Finish(Phrase& p, const std::string& text) {
  QuickEntry q;
  RecurrenceState& r = p.r;
  r.timeKind = p.minute >= 0 ? kAtTime : kAtStart;
  if (p.minute >= 0) r.time = MinuteText(p.minute);
  if (p.weekdays.empty()) p.weekdays.push_back(r.weekday);
  for (int weekday : p.weekdays) {
    EditorState s;
    s.kind = 3;
    s.page = kReminderPage;
    s.doneEnabled = true;
    s.recurrence = r;
    s.recurrence.weekday = weekday;
    s.reminderText = text;
    std::string check = CheckRecurrence(s.recurrence);
    if (check.empty()) check = CheckForSave(s, {});
    if (!check.empty()) {
      q.why = std::move(check);
      q.records.clear();
      return q;
    }
    q.records.push_back(std::move(s));
  }
  q.understood = p.when + ", " + (p.minute >= 0 ? r.time.text() : Ru("весь день")) +
                 (r.repetition == kOnce ? "" : Ru(", с сегодняшнего дня")) + ": " + text;
  return q;
}

}  // namespace

QuickEntry ReadQuickEntry(std::string_view phrase, DateTime now) {
  Phrase p;
  p.now = now;
  p.today = p.onceDay = DayOf(now);
  p.r.startDate = DayText(p.today);
  p.r.startTime = "00:00";
  QuickEntry refused;
  if (phrase.size() > kLongestPhrase) {
    refused.why = Ru("Слишком длинная фраза: для длинного текста откройте новую запись кнопкой «+».");
    return refused;
  }
  SplitWords(p, phrase);
  if (p.words.empty()) {
    refused.why = Ru("Напишите, о чём напомнить: например, «завтра 9:00 позвонить маме».");
    return refused;
  }
  if (!ReadLead(p)) {
    refused.why = p.why;
    return refused;
  }
  std::string text;
  for (std::size_t i = p.at; i < p.words.size(); ++i) text += (text.empty() ? "" : " ") + p.words[i];
  if (text.empty()) refused.why = Ru("Не написано, о чём напомнить.");
  else if (const std::string unread = UnreadWhen(p, p.at); !unread.empty())
    refused.why = Ru("Не понято, к чему в тексте ") + unread +
                  Ru(": когда и во сколько напомнить, пишите один раз в начале фразы, например «завтра 9:00 "
                     "позвонить маме».");
  else if (p.r.repetition == kOnce && !SetOnceDate(p)) refused.why = p.why;
  return refused.why.empty() ? Finish(p, text) : refused;
}

SaveResult SaveQuickEntry(const QuickEntry& entry, const std::string& root, const std::string& user) {
  const std::string title = Ru("Быстрая запись");
  if (entry.records.empty()) return {false, title, entry.why, {}};
  Lines lines;
  for (const EditorState& s : entry.records) {
    if (std::string why = CheckForSave(s, {}); !why.empty()) return {false, title, why, {}};
    lines.push_back(BuildRecordLine(s, {}, {}));
  }
  const std::string dataDir = shell::DataDir(root, user);
  std::string failed;
  const bool ok = UpdateFiles(
      dataDir, {{TargetFile(entry.records.front(), dataDir), WhenEmpty::Delete}},
      [&lines](std::vector<Lines>& files) {
        files[0].insert(files[0].end(), lines.begin(), lines.end());
        return true;
      },
      &failed);
  if (!ok)
    return {
        false, title, Ru("Запись не сохранена: файл ") + failed + Ru(" не удалось прочитать или записать."), {}};
  return {true, {}, {}, lines.back()};
}

}  // namespace krav::app
