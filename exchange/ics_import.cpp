#include <libical/ical.h>

#include <ctime>

#include "engine/dates.h"
#include "engine/record.h"
#include "engine/schedule.h"
#include "engine/store.h"
#include "engine/text.h"
#include "exchange/ics.h"
#include "exchange/ics_text.h"
#include "platform/encoding.h"
#include "platform/process.h"

namespace krav::ics {
namespace {

std::string Two(int n) { return PadLeft(std::to_string(n), "00"); }
std::string DateText(int y, int m, int d) {
  return Two(d) + "." + Two(m) + "." + PadLeft(std::to_string(y), "0000");
}

// A DTSTART or UNTIL as local date and time: a UTC time or one with a time
// zone is converted; a floating time or a date is taken as it stands.
struct Local {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  bool isDate = false;
};
Local ToLocal(icaltimetype t) {
  Local l;
  l.isDate = t.is_date;
  if (!t.is_date && (icaltime_is_utc(t) || t.zone)) {
    const std::time_t when = icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
    std::tm tm{};
    localtime_r(&when, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, false};
  }
  l.year = t.year;
  l.month = t.month;
  l.day = t.day;
  l.hour = t.hour;
  l.minute = t.minute;
  return l;
}

int Count(const short* values, int size) {
  int n = 0;
  while (n < size && values[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
  return n;
}

// The engine's weekday (1 Monday .. 7 Sunday) of an iCalendar one.
int IsoOf(icalrecurrencetype_weekday w) { return w == ICAL_SUNDAY_WEEKDAY ? 7 : static_cast<int>(w) - 1; }

std::string Join(std::initializer_list<std::string_view> parts, char sep) { return JoinFields(parts, sep); }

// The record our own export carried, when the event still is that record;
// empty when there is none. A carried record that does not read as a record
// is a reason to skip the event (`why`).
std::string OwnRecord(icalcomponent* ev, const std::string& uid, Carried carried, std::string& why) {
  if (carried == Carried::Never) return {};
  for (icalproperty* x = icalcomponent_get_first_property(ev, ICAL_X_PROPERTY); x;
       x = icalcomponent_get_next_property(ev, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(x);
    if (!name || std::string(name) != "X-KRAV-RECORD" || !icalproperty_get_x(x)) continue;
    const std::string record = DecodeAction(Utf8ToCp1251(icalproperty_get_x(x)));
    if (carried == Carried::IfUidMatches && RecordUid(record) != uid) continue;
    const RecordReading reading = ReadRecord(record);
    if (!reading.record) {
      why = "его X-KRAV-RECORD — не правильная запись: " + Cp1251ToUtf8(reading.why);
      return {};
    }
    return WriteRecord(*reading.record);
  }
  return {};
}

// An X property of the event by name, or null.
icalproperty* XProperty(icalcomponent* ev, const char* wanted) {
  for (icalproperty* x = icalcomponent_get_first_property(ev, ICAL_X_PROPERTY); x;
       x = icalcomponent_get_next_property(ev, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(x);
    if (name && std::string(name) == wanted) return x;
  }
  return nullptr;
}

// A UID or title as a skipped event is named: at most 120 bytes, cut at a
// UTF-8 character's boundary, so that the reason after it is seen.
std::string Brief(const std::string& text) {
  constexpr std::size_t kLimit = 120;
  if (text.size() <= kLimit) return text;
  std::size_t cut = kLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
  return text.substr(0, cut) + "…";
}

// Why libical or the strict reading refused a part of the event; empty when neither did.
std::string RefusedPart(icalcomponent* ev) {
  if (icalproperty* x = XProperty(ev, kRefusedRuleProperty))
    return std::string("RRULE неверен: ") + (icalproperty_get_x(x) ? icalproperty_get_x(x) : "");
  if (icalproperty* e = icalcomponent_get_first_property(ev, ICAL_XLICERROR_PROPERTY)) {
    const char* text = icalproperty_get_xlicerror(e);
    return std::string("свойство, которое libical не прочла") + (text ? std::string(": ") + text : "");
  }
  return {};
}

// The interval steps the record editor accepts, by frequency: 5 minutes to
// 99 days 23:59 in all (libical holds an INTERVAL up to 32767).
bool IntervalAccepted(icalrecurrencetype_frequency freq, int interval) {
  switch (freq) {
    case ICAL_MINUTELY_RECURRENCE: return interval >= 5;
    case ICAL_HOURLY_RECURRENCE: return interval >= 1 && interval <= 99 * 24 + 23;
    case ICAL_DAILY_RECURRENCE: return interval >= 1 && interval <= 99;
    default: return interval >= 1;
  }
}

// A record's text as a calendar can carry it: the separators and line
// breaks dropped, every other control character a blank, no blanks at the
// ends (libical drops control characters when it writes a file and the end
// blanks when it reads one, so they would not come back).
std::string CalendarText(const std::string& text) {
  std::string out = RecordSafeText(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

constexpr const char* kNoText = "нет текста, а у записи планировщика он должен быть";

// What the summary says of an action that will run: its program and each
// argument, or the shell command's number.
std::string ActionSummary(const PlannerRecord& r) {
  if (r.actionType == PlannerRecord::ActionType::Command)
    return "команду оболочки из пункта \"" + Cp1251ToUtf8(r.action) + "\"";
  std::string out = "программу \"" + Cp1251ToUtf8(ActionProgram(r)) + "\"";
  const std::vector<std::string> args = SplitArguments(ActionParameters(r));
  if (args.empty()) return out + " без аргументов";
  out += " с аргументами";
  for (const auto& a : args) out += " \"" + Cp1251ToUtf8(a) + "\"";
  return out;
}

// The calendar component of a text that passed the size and form limits;
// `root` is to be freed by the caller. Nothing, with `error`, otherwise.
icalcomponent* CalendarOf(const std::string& text, icalcomponent*& root, std::string& error) {
  root = nullptr;
  if (text.empty() || !IsUtf8(text)) {
    error = text.empty() ? "файл пуст" : "файл не в UTF-8, как положено iCalendar";
    return nullptr;
  }
  if (text.find("BEGIN:VCALENDAR") == std::string::npos || text.find("END:VCALENDAR") == std::string::npos) {
    error = "это не файл iCalendar (нет полного VCALENDAR)";
    return nullptr;
  }
  std::string prepared;
  if (!PrepareCalendarText(text, prepared, error)) return nullptr;
  root = icalparser_parse_string(prepared.c_str());
  if (!root) {
    error = "это не файл iCalendar";
    return nullptr;
  }
  icalcomponent* cal = icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT
                           ? root
                           : icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
  if (!cal) error = "в файле нет VCALENDAR";
  return cal;
}

// Why an event has no record form before its rule is looked at; empty when it may have one.
std::string EventRefusal(icalcomponent* ev) {
  if (std::string why = RefusedPart(ev); !why.empty()) return why;
  if (icaltime_is_null_time(icalcomponent_get_dtstart(ev))) return "нет DTSTART";
  if (icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY) ||
      icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY))
    return "EXDATE или RDATE: у планировщика нет исключений и добавочных дат";
  if (icalcomponent_count_properties(ev, ICAL_RRULE_PROPERTY) > 1) return "больше одного RRULE";
  return {};
}

// Our own export's record, unchanged since: added to `out` (an action only
// `withActions`, else as a reminder). False when it reads, but has no text.
bool TakeOwnRecord(const std::string& own, const std::string& uid, bool withActions, Imported& out) {
  PlannerRecord r = *ReadRecord(own).record;
  r.text = CalendarText(r.text);
  if (r.text.empty()) return false;
  if (r.kind == PlannerRecord::Kind::Action && !withActions) {
    r = PlannerRecord{PlannerRecord::Kind::Reminder, r.schedule, r.text, PlannerRecord::ActionType::None, {}};
  } else if (r.kind == PlannerRecord::Kind::Action) {
    out.actions.push_back({WriteRecord(r), uid + " \"" + Cp1251ToUtf8(r.text) + "\": " + ActionSummary(r)});
  }
  out.records.push_back(WriteRecord(r));
  return true;
}

// An event's start in the record's texts.
struct Start {
  Local at;
  std::string date, time;
};

// The texts a schedule's parts point into.
struct PartTexts {
  std::string startTime, limitValue, value, hours, minutes;
};

// Group B of a rule: no limit, a count, or an end date; why not, when UNTIL
// is no date. An UNTIL before the start leaves the limit empty.
std::string RangeOf(const icalrecurrencetype& r, const Start& s, bool intervalRule, ScheduleParts& p,
                    PartTexts& texts) {
  p.ranged = true;
  p.start = s.date;
  texts.startTime = intervalRule ? s.time : std::string("00:00");  // day rules keep "00:00"
  p.startTime = texts.startTime;
  p.limit = "11";
  if (r.count > 0) {
    p.limit = "12";
    texts.limitValue = std::to_string(r.count);
  } else if (!icaltime_is_null_time(r.until)) {
    const Local until = ToLocal(r.until);
    if (until.year < 1 || until.year > 9999 || !IsValidYmd(until.year, until.month, until.day))
      return "UNTIL — не дата 1–9999 годов";
    const DayNumber untilDay = YmdToDay(until.year, until.month, until.day);
    const int untilMinute = until.isDate ? 24 * 60 : until.hour * 60 + until.minute;
    const Local& at = s.at;
    if (intervalRule) {
      // The engine ends an interval at the first minute of its end date:
      // the exact form of any UNTIL is the number of occurrences up to it.
      const long long step =
          static_cast<long long>(r.interval < 1 ? 1 : r.interval) * (r.freq == ICAL_MINUTELY_RECURRENCE ? 1
                                                                     : r.freq == ICAL_HOURLY_RECURRENCE ? 60
                                                                                                        : 1440);
      const long long from =
          static_cast<long long>(YmdToDay(at.year, at.month, at.day)) * 1440 + at.hour * 60 + at.minute;
      const long long to = static_cast<long long>(untilDay) * 1440 + untilMinute;
      if (to < from) {
        p.limit = {};
        return {};
      }
      p.limit = "12";
      texts.limitValue = std::to_string((to - from) / step + 1);
    } else {
      // A day rule's end date holds its whole day: an UNTIL before the
      // event's time of day ends the day before.
      const bool dayCounts = at.isDate || untilMinute >= at.hour * 60 + at.minute;
      p.limit = "13";
      texts.limitValue = DateToText(static_cast<double>(dayCounts ? untilDay : untilDay - 1));
    }
  }
  p.limitValue = texts.limitValue;
  return {};
}

// Why a rule's parts have no record form; empty when they may have one.
std::string RuleRefusal(const icalrecurrencetype& r, bool untilBeforeStart) {
  const int days = Count(r.by_day, ICAL_BY_DAY_SIZE), monthDays = Count(r.by_month_day, ICAL_BY_MONTHDAY_SIZE);
  const bool others = Count(r.by_second, ICAL_BY_SECOND_SIZE) || Count(r.by_minute, ICAL_BY_MINUTE_SIZE) ||
                      Count(r.by_hour, ICAL_BY_HOUR_SIZE) || Count(r.by_year_day, ICAL_BY_YEARDAY_SIZE) ||
                      Count(r.by_week_no, ICAL_BY_WEEKNO_SIZE) || Count(r.by_set_pos, ICAL_BY_SETPOS_SIZE);
  if (others) return "у BYSETPOS, BYHOUR, BYMINUTE и подобных нет формы записи";
  if (!IntervalAccepted(r.freq, r.interval < 1 ? 1 : r.interval))
    return "интервал вне того, что принимает планировщик (от 5 минут до 99 дней 23:59)";
  if (untilBeforeStart) return "UNTIL раньше DTSTART";
  for (int i = 0; i < days; ++i)
    if (icalrecurrencetype_day_position(r.by_day[i]) != 0) return "день недели с номером (вроде 2MO)";
  for (int i = 0; i < monthDays; ++i)
    if (r.by_month_day[i] < 1) return "отрицательный BYMONTHDAY";
  return {};
}

// The schedules of a rule of day repetitions or an interval, given the
// parts it shares with them; why not, when it has none.
std::string RuleSchedules(const icalrecurrencetype& r, const Start& s, ScheduleParts p, PartTexts& texts,
                          std::vector<std::string>& schedules) {
  const int days = Count(r.by_day, ICAL_BY_DAY_SIZE), monthDays = Count(r.by_month_day, ICAL_BY_MONTHDAY_SIZE),
            months = Count(r.by_month, ICAL_BY_MONTH_SIZE);
  const int interval = r.interval < 1 ? 1 : r.interval;
  const Local& at = s.at;
  const auto add = [&](std::string_view repetition, std::string_view value) {
    p.repetition = repetition, p.value = value;
    schedules.push_back(JoinSchedule(p));
  };
  const auto addInterval = [&](long long step) {
    texts.value = std::to_string(step / 1440), texts.hours = std::to_string(step / 60 % 24),
    texts.minutes = std::to_string(step % 60);
    p.hours = texts.hours, p.minutes = texts.minutes, p.timeKind = {}, p.time = {};
    add("6", texts.value);
  };
  switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
      if (days || monthDays || months) return "ежедневное правило с частями BY";
      if (interval == 1) add("2", "");
      else if (at.isDate) return "интервал в днях у события на весь день";
      else addInterval(static_cast<long long>(interval) * 1440);
      return {};
    case ICAL_WEEKLY_RECURRENCE:
      if (interval != 1 || monthDays || months) return "еженедельное правило не на каждую неделю";
      if (days > 1 && r.count > 0) return "COUNT на несколько дней недели";
      if (days == 0)
        add("3", WeekdayName(IsoWeekday(static_cast<double>(YmdToDay(at.year, at.month, at.day))),
                             WeekdayForm::Dative));
      for (int i = 0; i < days; ++i)
        add("3", WeekdayName(IsoOf(icalrecurrencetype_day_day_of_week(r.by_day[i])), WeekdayForm::Dative));
      return {};
    case ICAL_MONTHLY_RECURRENCE:
      if (interval != 1 || days || months || monthDays > 1)
        return "ежемесячное правило не на один день каждого месяца";
      add("4", std::to_string(monthDays ? r.by_month_day[0] : at.day));
      return {};
    case ICAL_YEARLY_RECURRENCE:
      if (interval != 1 || days || months > 1 || monthDays > 1)
        return "ежегодное правило не на один день каждого года";
      add("5", Two(monthDays ? r.by_month_day[0] : at.day) + "." + Two(months ? r.by_month[0] : at.month));
      return {};
    case ICAL_HOURLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
      if (days || monthDays || months) return "интервальное правило с частями BY";
      if (at.isDate) return "интервал у события на весь день";
      addInterval(static_cast<long long>(interval) * (r.freq == ICAL_HOURLY_RECURRENCE ? 60 : 1));
      return {};
    default: return "правило в секундах или неизвестной частоты";
  }
}

// The schedules of an event from its start and rule; why not, when it has none.
std::string EventSchedules(icalcomponent* ev, const Start& s, std::vector<std::string>& schedules) {
  ScheduleParts p;
  p.timeKind = s.at.isDate ? "21" : "22";
  p.time = s.time;
  icalproperty* rrule = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
  if (!rrule) {
    p.repetition = "1", p.value = s.date;
    schedules.push_back(JoinSchedule(p));
    return {};
  }
  const icalrecurrencetype r = icalproperty_get_rrule(rrule);
  // The start time counts only for an interval.
  const bool intervalRule = r.freq == ICAL_MINUTELY_RECURRENCE || r.freq == ICAL_HOURLY_RECURRENCE ||
                            (r.freq == ICAL_DAILY_RECURRENCE && r.interval > 1);
  PartTexts texts;
  if (std::string why = RangeOf(r, s, intervalRule, p, texts); !why.empty()) return why;
  if (std::string why = RuleRefusal(r, p.limit.empty()); !why.empty()) return why;
  return RuleSchedules(r, s, p, texts, schedules);
}

// The records of one event into `out`, or its reason into out.skipped.
void ImportEvent(icalcomponent* ev, bool withActions, Carried carried, Imported& out) {
  const char* uidText = icalcomponent_get_uid(ev);
  const char* summaryText = icalcomponent_get_summary(ev);
  const std::string uid = uidText ? uidText : "", summary = summaryText ? summaryText : "";
  auto skip = [&](const std::string& why) {
    out.skipped.push_back(Brief(uid) + " \"" + Brief(summary) + "\": " + why);
  };
  if (const std::string why = EventRefusal(ev); !why.empty()) return skip(why);
  std::string ownProblem;
  if (const std::string own = OwnRecord(ev, uid, carried, ownProblem); !own.empty()) {
    if (!TakeOwnRecord(own, uid, withActions, out)) skip(kNoText);
    return;
  }
  if (!ownProblem.empty()) return skip(ownProblem);
  Start s{ToLocal(icalcomponent_get_dtstart(ev)), {}, {}};
  if (s.at.year < 1 || s.at.year > 9999 || !IsValidYmd(s.at.year, s.at.month, s.at.day))
    return skip("DTSTART — не дата 1–9999 годов");
  s.date = DateText(s.at.year, s.at.month, s.at.day);
  s.time = Two(s.at.hour) + ":" + Two(s.at.minute);
  // Letters code page 1251 lacks become "?".
  const std::string message = CalendarText(Utf8ToCp1251(summary));
  if (message.empty()) return skip(kNoText);
  std::vector<std::string> schedules;
  if (const std::string why = EventSchedules(ev, s, schedules); !why.empty()) return skip(why);
  // Every record is read back as a record: a date or a count the planner
  // cannot hold skips the event.
  std::vector<std::string> lines;
  for (const auto& schedule : schedules) {
    const RecordReading reading = ReadRecord(Join({"3", schedule, message}, kSep3));
    if (!reading.record) return skip("нет правильной записи: " + Cp1251ToUtf8(reading.why));
    lines.push_back(WriteRecord(*reading.record));
  }
  for (auto& l : lines) out.records.push_back(std::move(l));
}

}  // namespace

bool ImportCalendar(const std::string& text, bool withActions, Imported& out, std::string& error,
                    Carried carried) {
  icalcomponent* root = nullptr;
  icalcomponent* cal = CalendarOf(text, root, error);
  if (cal)
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT))
      ImportEvent(ev, withActions, carried, out);
  if (root) icalcomponent_free(root);
  return cal != nullptr;
}

}  // namespace krav::ics
