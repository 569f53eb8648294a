// The order in which lists show occurrences: by day, then by the time as
// text with a whole day first, equal ones in the order they came.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dates.h"

namespace krav {

// A number that orders as the time's text: 0 for a whole day (no time),
// 1 + hhmm for "hh:mm", kOddTime for any other text.
constexpr int kOddTime = -1;
int TimeSortKey(std::string_view time);
// The key of the time "hh:mm" of a minute of the day.
inline int MinuteSortKey(int minuteOfDay) { return minuteOfDay / 60 * 100 + minuteOfDay % 60 + 1; }

// The stable order of occurrences given their days and TimeSortKeys;
// timeText(i) gives the time text of occurrence i, asked only where a time
// has no key. A
// counting sort when the times are all keyed and the days few enough, else
// a comparison sort.
std::vector<std::uint32_t> OccurrenceOrder(const std::vector<DayNumber>& days, const std::vector<int>& timeKeys,
                                           const std::function<std::string(std::size_t)>& timeText);

}  // namespace krav
