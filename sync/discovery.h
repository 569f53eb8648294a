// Finding the calendars behind a server's address (RFC 6764 and RFC 4791):
// the address itself when it is a calendar, else the current user's
// principal (from the address or its "/.well-known/caldav"), its calendar
// home, and the calendars there that hold events. Every request stays on
// the address's origin; a redirection elsewhere is refused.
#pragma once

#include <string>
#include <vector>

#include "sync/http.h"

namespace krav::sync {

struct FoundCalendar {
  std::string url;   // the calendar collection, ending in "/"
  std::string name;  // its display name, as it may be shown (UTF-8)
};

// False, with error (UTF-8), when the server could not be asked or has no
// calendar of events for this login.
bool DiscoverCalendars(HttpClient& http, const std::string& address, std::vector<FoundCalendar>& found,
                       std::string& error);

}  // namespace krav::sync
