/*
 * Orders occurrence indices by day, then by time key, keeping equal entries in input order.
 * OccurrenceOrder uses a counting sort over day-and-key buckets when every time has a numeric key
 * and the buckets are few. Otherwise it uses a stable comparison sort that falls back to the time
 * text.
 */
#include "engine/occurrence_order.h"

#include <algorithm>
#include <numeric>

namespace krav {
namespace {

constexpr std::int64_t kKeysPerDay = 10001;

std::vector<std::uint32_t> CountingOrder(const std::vector<DayNumber>& days, const std::vector<int>& keys,
                                         DayNumber first, std::int64_t buckets) {
  const auto bucket = [&](std::size_t i) {
    return static_cast<std::size_t>((days[i] - first) * kKeysPerDay + keys[i]);
  };
  std::vector<std::uint32_t> start(static_cast<std::size_t>(buckets) + 1, 0);
  // Each count goes one slot ahead, so the prefix sum below turns start[b] into the first output
  // position of bucket b.
  for (std::size_t i = 0; i < days.size(); ++i) ++start[bucket(i) + 1];
  for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
  std::vector<std::uint32_t> order(days.size());
  // Walking i upward and advancing each bucket's slot keeps equal buckets in input order.
  for (std::size_t i = 0; i < days.size(); ++i) order[start[bucket(i)]++] = static_cast<std::uint32_t>(i);
  return order;
}

}  // namespace

int TimeSortKey(std::string_view time) {
  if (time.empty()) return 0;
  const int digits = ClockDigits(time);
  return digits < 0 ? kOddTime : digits + 1;
}

std::vector<std::uint32_t> OccurrenceOrder(const std::vector<DayNumber>& days, const std::vector<int>& timeKeys,
                                           const std::function<std::string(std::size_t)>& timeText) {
  const std::size_t n = days.size();
  if (n == 0) return {};
  const auto [lo, hi] = std::minmax_element(days.begin(), days.end());
  const bool keyed = std::find(timeKeys.begin(), timeKeys.end(), kOddTime) == timeKeys.end();
  // With 100 occurrences the limit is 16·100 + 65536 = 67136. A one-day span (10001 buckets) is
  // counted, while a seven-day span (70007) is sorted.
  const std::int64_t buckets = (static_cast<std::int64_t>(*hi) - *lo + 1) * kKeysPerDay;
  // The counts cost memory by the days covered: only where the list is big enough to pay for them.
  if (keyed && buckets <= 16 * static_cast<std::int64_t>(n) + 65536)
    return CountingOrder(days, timeKeys, *lo, buckets);
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (days[a] != days[b]) return days[a] < days[b];
    // Two keyed times compare by key. If either time is odd, the texts decide, and they are
    // fetched only then.
    if (timeKeys[a] != kOddTime && timeKeys[b] != kOddTime) return timeKeys[a] < timeKeys[b];
    return timeText(a) < timeText(b);
  });
  return order;
}

}  // namespace krav
