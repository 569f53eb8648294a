// An edit made here, put into the event as the server last had it: only the
// properties the planner maps change, so that what another program keeps in
// the event (its end, place, description, alarms, time zone) stays.
#pragma once

#include <string>

namespace krav::sync {

// The largest server text kept for an event; a larger one is not kept, and
// an edit then sends the planner's own text.
constexpr std::size_t kMaxKeptEventText = 256u << 10;

// `serverText` with the planner's properties of `record` put in its one
// VEVENT: SUMMARY, DTSTART (in the event's own time zone where it has one),
// RRULE and the carried record; DTEND moved with DTSTART; SEQUENCE counted
// up; every other property, parameter and component kept. The planner's own
// text of the record (EventText) when the server's text cannot take it (no
// single event, or the result would not read back as the record); empty,
// with why, when the record has no event form.
std::string PatchedEventText(const std::string& serverText, const std::string& record, const std::string& uid,
                             std::string& why);

}  // namespace krav::sync
