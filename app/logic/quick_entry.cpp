#include "app/logic/quick_entry.h"

#include <cmath>
#include <vector>

#include "app/logic/recurrence.h"
#include "engine/text.h"
#include "platform/encoding.h"

namespace krav::app {
namespace {

std::vector<std::string> Words(std::string_view phrase) {
  std::vector<std::string> words;
  std::string word;
  for (char c : phrase) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// 0 Monday .. 6 Sunday of a weekday as it follows "в", "каждый",
// "каждую" or "каждое"; -1 for any other word.
int WeekdayIndex(const std::string& word) {
  const std::string w = LowerText(word);
  for (int d = 1; d <= 7; ++d)
    if (w == WeekdayName(d, WeekdayForm::Accusative) || w == WeekdayName(d, WeekdayForm::Nominative)) return d - 1;
  return -1;
}

// "ЧЧ:ММ" (one or two digits of hours, two of minutes) as a minute of the day;
// -1 for a word of another form, -2 for that form with no such time.
int TimeWord(const std::string& w) {
  const std::size_t colon = w.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 2 || w.size() != colon + 3 ||
      !IsDigitText(w.substr(0, colon)) || !IsDigitText(w.substr(colon + 1)))
    return -1;
  const Reading<int> m = ReadTimeOfDay(w);
  return m ? *m : -2;
}

std::string DayText(DayNumber d) { return DateToText(static_cast<double>(d)); }

// What the words of a phrase say so far; `at` is the first word not read.
struct Phrase {
  std::vector<std::string> words;
  DateTime now = 0;
  DayNumber today = 0;
  RecurrenceState r;
  std::size_t at = 0;
  std::string when;      // what the when part reads as, for `understood`
  int fixedMinute = -1;  // "через": the moment's time, no time part then
  int minute = -1;
  DayNumber onceDay = 0;
  std::string why;  // set when the phrase is refused
  bool is(std::size_t i, const char* utf8) const { return i < words.size() && LowerText(words[i]) == Ru(utf8); }
  bool refuse(const char* utf8) {
    why = Ru(utf8);
    return false;
  }
};

// "сегодня", "завтра", "послезавтра", "в" and a weekday; false when the phrase starts otherwise.
bool ReadDayWord(Phrase& p) {
  if (p.is(0, "сегодня")) p.at = 1;
  else if (p.is(0, "завтра")) p.onceDay = p.today + 1, p.at = 1;
  else if (p.is(0, "послезавтра")) p.onceDay = p.today + 2, p.at = 1;
  else if (p.is(0, "в") && p.words.size() > 1 && WeekdayIndex(p.words[1]) >= 0) {
    const int wd = WeekdayIndex(p.words[1]) + 1;  // 1 Monday
    const int ahead = (wd - IsoWeekday(static_cast<double>(p.today)) + 7) % 7;
    p.onceDay = p.today + (ahead == 0 ? 7 : ahead), p.at = 2;
  } else {
    return false;
  }
  return true;
}

// "через N минут|часов": a moment from now.
bool ReadAfter(Phrase& p) {
  const auto& words = p.words;
  if (words.size() < 3 || !IsDigitText(words[1]) || words[1].size() > 4)
    return p.refuse("После «через» нужно число и «минут» или «часов»: «через 20 минут».");
  const int n = TextToInt(words[1]);
  const std::string unit = LowerText(words[2]);
  int minutes = -1;
  for (const char* u : {"минуту", "минуты", "минут"})
    if (unit == Ru(u)) minutes = n;
  for (const char* u : {"час", "часа", "часов"})
    if (unit == Ru(u)) minutes = n * 60;
  if (minutes < 0) return p.refuse("После «через» нужно число и «минут» или «часов»: «через 20 минут».");
  if (minutes < 1) return p.refuse("Через 0 минут — это уже сейчас.");
  const MinuteNumber moment = static_cast<MinuteNumber>(std::llround(p.now * 1440.0)) + minutes;
  p.onceDay = moment / 1440;
  p.fixedMinute = static_cast<int>(moment % 1440);
  p.at = 3;
  return true;
}

// "каждый день", "каждый год ДД.ММ", "каждую среду", "каждое N число";
// false with no `why` when the phrase says none of them.
bool ReadEvery(Phrase& p) {
  const auto& words = p.words;
  RecurrenceState& r = p.r;
  if (p.is(0, "каждый") && p.is(1, "день")) {
    r.repetition = kDaily, p.at = 2;
    p.when = Ru("каждый день");
  } else if (p.is(0, "каждый") && p.is(1, "год")) {
    if (words.size() < 3) return p.refuse("После «каждый год» нужна дата ДД.ММ.");
    const std::string& d = words[2];
    if (d.size() != 5 || d[2] != '.' || !IsValidDateText(d + ".2000"))
      return p.refuse("После «каждый год» нужна дата ДД.ММ, например «каждый год 08.03».");
    r.repetition = kYearly, r.yearDay = d, p.at = 3;
    p.when = Ru("каждый год ") + d;
  } else if ((p.is(0, "каждое") || p.is(0, "каждый") || p.is(0, "каждую")) && words.size() > 1 &&
             WeekdayIndex(words[1]) >= 0) {
    r.repetition = kWeekly, r.weekday = WeekdayIndex(words[1]), p.at = 2;
    p.when = Ru("по ") + Weekdays()[static_cast<std::size_t>(r.weekday)];
  } else if (p.is(0, "каждое") && words.size() > 2 && IsDigitText(words[1]) && p.is(2, "число")) {
    const int n = words[1].size() <= 2 ? TextToInt(words[1]) : 0;
    if (n < 1 || n > 31) return p.refuse("Число месяца — от 1 до 31.");
    r.repetition = kMonthly, r.monthDay = n, p.at = 3;
    p.when = Ru("каждое ") + std::to_string(n) + Ru(" число");
  } else {
    return false;
  }
  return true;
}

// "ДД.ММ" (this year, or the next when that day has passed) or "ДД.ММ.ГГГГ".
bool ReadDate(Phrase& p) {
  const std::string& w = p.words[0];
  if (w.size() == 5 && w[2] == '.' && IsDigitText(w.substr(0, 2)) && IsDigitText(w.substr(3))) {
    const Ymd y = DayToYmd(p.today);
    Reading<DayNumber> d = ReadDay(w + "." + std::to_string(y.year));
    if (d && *d < p.today) d = ReadDay(w + "." + std::to_string(y.year + 1));
    if (!d) return p.refuse("Такой даты нет.");
    p.onceDay = *d, p.at = 1;
  } else if (w.size() == 10 && w[2] == '.' && w[5] == '.') {
    const Reading<DayNumber> d = ReadDay(w);
    if (!d) return p.refuse("Такой даты нет.");
    p.onceDay = *d, p.at = 1;
  }
  return true;
}

// The when part at the start; false, with `why`, when it is misread.
bool ReadWhen(Phrase& p) {
  if (ReadDayWord(p)) return true;
  if (p.is(0, "через")) return ReadAfter(p);
  if (ReadEvery(p)) return true;
  if (!p.why.empty()) return false;
  return ReadDate(p);
}

// The time: "ЧЧ:ММ", perhaps after "в".
bool ReadTime(Phrase& p) {
  p.minute = p.fixedMinute;
  if (p.fixedMinute >= 0) return true;
  std::size_t t = p.at;
  if (p.is(t, "в") && t + 1 < p.words.size() && TimeWord(p.words[t + 1]) != -1) ++t;
  if (t < p.words.size() && TimeWord(p.words[t]) != -1) {
    p.minute = TimeWord(p.words[t]);
    if (p.minute == -2) return p.refuse("Такого времени нет: часы от 0 до 23, минуты от 00 до 59.");
    p.at = t + 1;
  }
  return true;
}

// The one-time date, unless it has passed.
bool SetOnceDate(Phrase& p) {
  const int minuteNow = static_cast<int>(std::llround((p.now - static_cast<double>(p.today)) * 1440.0));
  if (p.onceDay < p.today || (p.onceDay == p.today && p.minute >= 0 && p.minute < minuteNow))
    return p.refuse("Это время уже прошло.");
  p.r.onceDate = DayText(p.onceDay);
  p.when = (p.onceDay == p.today       ? Ru("сегодня, ")
            : p.onceDay == p.today + 1 ? Ru("завтра, ")
                                       : std::string()) +
           p.r.onceDate.text();
  return true;
}

// The reminder the phrase makes, checked as the editor checks it.
QuickEntry Finish(Phrase& p, std::string text) {
  QuickEntry q;
  RecurrenceState& r = p.r;
  r.timeKind = p.minute >= 0 ? kAtTime : kAtStart;
  if (p.minute >= 0) r.time = MinuteText(p.minute);
  EditorState s;
  s.kind = 3;
  s.page = kReminderPage;
  s.doneEnabled = true;
  s.recurrence = r;
  s.reminderText = text;
  if (std::string check = CheckRecurrence(r); !check.empty()) {
    q.why = std::move(check);
    return q;
  }
  if (std::string check = CheckForSave(s, {}); !check.empty()) {
    q.why = std::move(check);
    return q;
  }
  q.understood = p.when + ", " + (p.minute >= 0 ? r.time.text() : Ru("весь день")) +
                 (r.repetition == kOnce ? "" : Ru(", с сегодняшнего дня")) + ": " + text;
  q.state = std::move(s);
  return q;
}

}  // namespace

QuickEntry ReadQuickEntry(std::string_view phrase, DateTime now) {
  Phrase p;
  p.words = Words(phrase);
  p.now = now;
  p.today = p.onceDay = DayOf(now);
  p.r.startDate = DayText(p.today);
  p.r.startTime = "00:00";
  const auto refused = [&p] {
    QuickEntry q;
    q.why = p.why;
    return q;
  };
  if (p.words.empty()) {
    p.refuse("Напишите, о чём напомнить: например, «завтра 9:00 позвонить маме».");
    return refused();
  }
  if (!ReadWhen(p)) return refused();
  if (p.r.repetition != kOnce) p.onceDay = p.today;
  if (!ReadTime(p)) return refused();
  std::string text;
  for (std::size_t i = p.at; i < p.words.size(); ++i) text += (text.empty() ? "" : " ") + p.words[i];
  if (text.empty()) {
    p.refuse("Не написано, о чём напомнить.");
    return refused();
  }
  if (p.r.repetition == kOnce && !SetOnceDate(p)) return refused();
  return Finish(p, std::move(text));
}

}  // namespace krav::app
