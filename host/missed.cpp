/*
 * Finds the reminder occurrences that fell between the last recorded poll and now, and keeps that
 * poll time in a file in the root's temp folder. MissedOccurrences collects the occurrence lines
 * of the days covered, keeps those of kinds 3, 4 and 5 falling strictly between the two polls, and
 * returns them in time order. LoadLastPoll and SaveLastPoll read and write the poll time as "date
 * time" text.
 */
#include "host/missed.h"

#include <algorithm>
#include <cmath>

#include "engine/collect.h"
#include "engine/line_views.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "shell/paths.h"

namespace krav::host {
namespace {

std::string PollFile(const std::string& root) { return shell::TempDir(root) + "shellhost.poll"; }

}  // namespace

// Days times 1440 gives minutes; the small addition keeps a stored 2.5 days from flooring to 3599
// instead of 3600.
long long MinuteOf(DateTime t) { return static_cast<long long>(std::floor(t * 1440.0 + 1e-6)); }

Lines MissedOccurrences(const std::string& root, const std::string& user, DateTime lastPoll, DateTime now) {
  Lines missed;
  // A zero last poll means none is recorded, so nothing counts as missed.
  if (lastPoll <= 0 || now <= lastPoll) return missed;
  const DateTime from = std::max(lastPoll, now - kMissedDays);
  Lines out;
  CollectRange(out, static_cast<double>(DayOf(from)), static_cast<double>(DayOf(now)), root, user, {false, false});
  const long long after = MinuteOf(lastPoll), before = MinuteOf(now);
  const DayNumber firstDay = DayOf(lastPoll), today = DayOf(now);
  std::vector<std::pair<long long, std::string>> found;
  for (auto& line : out) {
    const OccurrenceFields o = ViewOccurrenceLine(line);
    if (o.kind != "3" && o.kind != "4" && o.kind != "5") continue;
    const Reading<DayNumber> date = ReadDay(o.date());
    if (!date) continue;
    const DayNumber day = *date;
    const std::string_view time = o.time();
    if (time.empty()) {
      // Whole-day entries count only for days lying strictly between the last poll's day and
      // today.
      if (day > firstDay && day < today && day >= DayOf(from))
        found.emplace_back(static_cast<long long>(day) * 1440, line);
      continue;
    }
    const Reading<int> minuteOfDay = ReadTimeOfDay(time);
    if (!minuteOfDay) continue;
    const long long minute = static_cast<long long>(day) * 1440 + *minuteOfDay;
    // Both bounds are excluded: the minutes of the last poll and of now count as polled.
    if (minute > after && minute < before) found.emplace_back(minute, line);
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& f : found) missed.push_back(std::move(f.second));
  return missed;
}

DateTime LoadLastPoll(const std::string& root) {
  std::string text;
  if (!LoadBytes(PollFile(root), text)) return 0;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Only "dd.mm.yyyy hh:mm" is accepted; anything else reads as no last poll.
  if (text.size() != 16) return 0;
  const Reading<DayNumber> day = ReadDay(text.substr(0, 10));
  const Reading<int> minute = ReadTimeOfDay(text.substr(11));
  if (!day || !minute) return 0;
  // For example, 12:00 adds 720 / 1440 = 0.5 day.
  return static_cast<double>(*day) + *minute / 1440.0;
}

bool SaveLastPoll(const std::string& root, DateTime minute) {
  ForceDir(shell::TempDir(root));
  return SaveBytes(PollFile(root), DateToText(minute) + " " + TimeToText(minute) + "\n");
}

std::string MissedLabel(const std::string& occurrence) {
  std::string shown(ViewOccurrenceLine(occurrence).when);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return "Пропущено: " + Cp1251ToUtf8(shown);
}

}  // namespace krav::host
