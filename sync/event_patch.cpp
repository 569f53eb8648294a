#include "sync/event_patch.h"

#include <libical/ical.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "exchange/ics_text.h"
#include "sync/events.h"

namespace krav::sync {
namespace {

struct FreeComponent {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, FreeComponent>;

// The one VEVENT of a calendar; null when there is none or more than one
// (a recurring event with overrides is not the planner's to rewrite).
icalcomponent* OnlyEvent(icalcomponent* root) {
  if (!root) return nullptr;
  icalcomponent* cal = icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT
                           ? root
                           : icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
  if (!cal) return nullptr;
  icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
  return ev && !icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT) ? ev : nullptr;
}

bool IsCarriedRecord(icalproperty* p) {
  const char* name = icalproperty_get_x_name(p);
  return name && std::strcmp(name, "X-KRAV-RECORD") == 0;
}

// Every property of a kind in `to` replaced by those of `from`.
void Replace(icalcomponent* to, icalcomponent* from, icalproperty_kind kind) {
  for (icalproperty* p = icalcomponent_get_first_property(to, kind); p;) {
    icalproperty* next = icalcomponent_get_next_property(to, kind);
    if (kind != ICAL_X_PROPERTY || IsCarriedRecord(p)) {
      icalcomponent_remove_property(to, p);
      icalproperty_free(p);
    }
    p = next;
  }
  for (icalproperty* p = icalcomponent_get_first_property(from, kind); p;
       p = icalcomponent_get_next_property(from, kind))
    if (kind != ICAL_X_PROPERTY || IsCarriedRecord(p)) icalcomponent_add_property(to, icalproperty_new_clone(p));
}

// A wall time of this machine (the planner's times) as a moment.
std::time_t MomentOf(const icaltimetype& local) {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// A wall time of this machine in the zone of an event's property (none:
// floating, as the planner writes it; UTC: with "Z").
icaltimetype InZone(const icaltimetype& local, icaltimezone* zone) {
  if (local.is_date || !zone) return local;
  icaltimetype t = icaltime_from_timet_with_zone(MomentOf(local), 0, zone);
  if (zone != icaltimezone_get_utc_timezone()) t.zone = nullptr;  // the property's TZID names it
  return t;
}

// The zone an event's time property is written in: its TZID's, or UTC.
icaltimezone* ZoneOf(icalcomponent* ev, icalproperty* p, const icaltimetype& value) {
  if (!p || value.is_date) return nullptr;
  if (const char* tzid = icalproperty_get_parameter_as_string(p, "TZID")) {
    icalcomponent* cal = icalcomponent_get_parent(ev);
    icaltimezone* zone = cal ? icalcomponent_get_timezone(cal, tzid) : nullptr;
    return zone ? zone : icaltimezone_get_builtin_timezone(tzid);
  }
  return icaltime_is_utc(value) ? icaltimezone_get_utc_timezone() : nullptr;
}

// DTSTART from the planner's event, in the server's event's zone; DTEND
// moved by as much, or dropped when the start changed between a day and a time.
void MoveStart(icalcomponent* ev, icalcomponent* mine) {
  icalproperty* start = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
  icalproperty* mineStart = icalcomponent_get_first_property(mine, ICAL_DTSTART_PROPERTY);
  if (!start || !mineStart) return;
  const icaltimetype before = icalproperty_get_dtstart(start);
  const icaltimetype wanted = icalproperty_get_dtstart(mineStart);
  icaltimezone* zone = wanted.is_date == before.is_date ? ZoneOf(ev, start, before) : nullptr;
  if (!zone) icalproperty_remove_parameter_by_name(start, "TZID");
  if (wanted.is_date) icalproperty_remove_parameter_by_kind(start, ICAL_VALUE_PARAMETER);
  const icaltimetype after = InZone(wanted, zone);
  icalproperty_set_dtstart(start, after);
  if (wanted.is_date) icalproperty_set_parameter(start, icalparameter_new_value(ICAL_VALUE_DATE));
  icalproperty* end = icalcomponent_get_first_property(ev, ICAL_DTEND_PROPERTY);
  if (!end) return;
  const icaltimetype endBefore = icalproperty_get_dtend(end);
  if (endBefore.is_date != wanted.is_date || before.is_date != wanted.is_date) {
    icalcomponent_remove_property(ev, end);
    icalproperty_free(end);
    return;
  }
  icaltimezone* endZone = ZoneOf(ev, end, endBefore);
  // The length of the event as it was, in moments where it has zones.
  icaltimetype from = before, to = endBefore;
  from.zone = zone;
  to.zone = endZone;
  const icaldurationtype length = icaltime_subtract(to, from);
  icaltimetype moved = icaltime_add(after, length);
  if (!after.is_date && endZone != zone) {
    moved.zone = zone ? zone : nullptr;
    moved = icaltime_convert_to_zone(moved, endZone ? endZone : icaltimezone_get_utc_timezone());
    if (endZone != icaltimezone_get_utc_timezone()) moved.zone = nullptr;
  }
  icalproperty_set_dtend(end, moved);
}

// An RRULE's UNTIL in UTC where the start has a zone (RFC 5545 asks it).
void UntilInUtc(icalcomponent* ev) {
  icalproperty* start = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
  icalproperty* rule = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
  if (!start || !rule || !icalproperty_get_parameter_as_string(start, "TZID")) return;
  icalrecurrencetype r = icalproperty_get_rrule(rule);
  if (icaltime_is_null_time(r.until) || r.until.is_date) return;
  r.until = icaltime_from_timet_with_zone(MomentOf(r.until), 0, icaltimezone_get_utc_timezone());
  icalproperty_set_rrule(rule, r);
}

}  // namespace

std::string PatchedEventText(const std::string& serverText, const std::string& record, const std::string& uid,
                             std::string& why) {
  const std::string fresh = EventText(record, uid, why);
  std::string prepared, error;
  if (fresh.empty() || serverText.empty() || !ics::PrepareCalendarText(serverText, prepared, error)) return fresh;
  Component server(icalparser_parse_string(prepared.c_str())), mine(icalparser_parse_string(fresh.c_str()));
  icalcomponent* ev = OnlyEvent(server.get());
  icalcomponent* own = OnlyEvent(mine.get());
  if (!ev || !own) return fresh;
  for (const icalproperty_kind kind :
       {ICAL_SUMMARY_PROPERTY, ICAL_RRULE_PROPERTY, ICAL_DTSTAMP_PROPERTY, ICAL_X_PROPERTY})
    Replace(ev, own, kind);
  MoveStart(ev, own);
  UntilInUtc(ev);
  if (icalproperty* seq = icalcomponent_get_first_property(ev, ICAL_SEQUENCE_PROPERTY))
    icalproperty_set_sequence(seq, icalproperty_get_sequence(seq) + 1);
  icalcomponent* cal = icalcomponent_get_parent(ev);
  char* text = icalcomponent_as_ical_string_r(cal ? cal : ev);
  std::string patched = text ? text : "";
  std::free(text);
  // Whatever the server's text held, the event must read as the record.
  return RecordOfEvent(patched).record == record ? patched : fresh;
}

}  // namespace krav::sync
