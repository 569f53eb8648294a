// The search by text over the store and every journal month.
#include <gtest/gtest.h>

#include "engine/collect.h"
#include "engine/line_views.h"
#include "engine/search.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "support.h"

namespace krav {
namespace {

using test::Join;
using test::Record;

// Sunday 13.12.2026, 10:00.
DateTime Sunday10() { return MakeDateTime(2026, 12, 13, 10, 0); }

// Builds a kind-"1" journal line (date, time, text) joined by kSep3; Ru converts the UTF-8 text,
// and texts() converts it back with Cp1251ToUtf8.
std::string Note(const char* date, const char* time, const char* utf8) {
  return Join({"1", date, time, Ru(utf8)}, kSep3);
}

// The trailing numbers are record indexes in mess.dat. Plan/notes.txt is not a month journal, so
// its "кино" must never be found.
class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    t.write(t.data("mess.dat"),
            {Record("3", "3|" + Ru("пятница"), "11|01.12.2026|00:00", "22|19:00", Ru("Кино с Ёлкой")),  // 0
             Record("3", "1|20.12.2026", "", "22|09:00", Ru("кинолог")),                                // 1
             Record("3", "1|01.12.2026", "", "21", Ru("Кинофестиваль прошёл")),                         // 2
             Record("3", "2", "11|01.12.2026|00:00", "22|08:00", Ru("Зарядка")),                        // 3
             Record("3", "2", "11|01.12.2026|00:00", "22|09:00", Ru("Кинза на рынке"))});               // 4
    ForceDir(t.data("Plan"));
    t.write(t.data("Plan/nb202611.dat"), {Note("01.11.2026", "10:00", "ёлочные игрушки, кино")});
    t.write(t.data("Plan/nb202612.dat"),
            {Note("02.12.2026", "08:00", "КИНОТЕАТР"),
             Join({"2", "05.12.2026", "12:00", Ru("Кино (билеты)"), "op", "", "500"}, kSep3)});
    t.write(t.data("Plan/notes.txt"), {Ru("кино, не журнал")});
  }
  // Each entry becomes "when|text"; when is empty for a record with no next occurrence, as in
  // "|Кинофестиваль прошёл".
  std::vector<std::string> texts(const SearchResult& r) {
    std::vector<std::string> out;
    for (const FoundEntry& e : r.entries)
      out.push_back(Cp1251ToUtf8(e.when + "|" + std::string(LineText(e.line))));
    return out;
  }
  test::TempRoot t;
};

// Letter case is ignored and ё is е; records come by their next occurrence
// (a passed one last), then the journal, newest first; only texts count.
TEST_F(Search, FindsByTextInEveryFileInOrder) {
  const SearchResult r = SearchEntries(t.root(), t.user(), Ru("КИН"), Sunday10());
  EXPECT_TRUE(r.unreadable.empty());
  // Seven matches: records 0, 1, 2 and 4, two December journal lines and one November line.
  // Зарядка and notes.txt do not match.
  EXPECT_EQ(r.found, 7u);
  EXPECT_EQ(texts(r), (std::vector<std::string>{
                          "14.12.2026 09:00|Кинза на рынке",  // today's 09:00 has passed
                          "18.12.2026 19:00|Кино с Ёлкой",
                          "20.12.2026 09:00|кинолог",
                          "|Кинофестиваль прошёл",
                          "05.12.2026 12:00|Кино (билеты)",
                          "02.12.2026 08:00|КИНОТЕАТР",
                          "01.11.2026 10:00|ёлочные игрушки, кино",
                      }));
  EXPECT_EQ(r.entries[0].path, t.data("mess.dat"));
  // Record 4 comes first: its daily 09:00 has passed on Sunday at 10:00, so its next occurrence is
  // 14.12, the earliest of all.
  EXPECT_EQ(r.entries[0].index, 4);
  // "елк" matches "Ёлкой" once ё is read as е, but not "ёлочные", whose letters go е-л-о.
  EXPECT_EQ(texts(SearchEntries(t.root(), t.user(), Ru("елк"), Sunday10())).size(), 1u);
  EXPECT_EQ(SearchEntries(t.root(), t.user(), Ru("ЁЛОЧ"), Sunday10()).found, 1u);
  // A schedule's or a date's digits are no text.
  EXPECT_EQ(SearchEntries(t.root(), t.user(), "19:00", Sunday10()).found, 0u);
  EXPECT_EQ(SearchEntries(t.root(), t.user(), "2026", Sunday10()).found, 0u);
  EXPECT_EQ(SearchEntries(t.root(), t.user(), "", Sunday10()).found, 0u);
  // A query one character longer than kLongestSearch finds nothing, just as the empty one does.
  EXPECT_EQ(SearchEntries(t.root(), t.user(), std::string(kLongestSearch + 1, 'a'), Sunday10()).found, 0u);
}

TEST_F(Search, KeepsAtMostTheNewestAndCountsTheRest) {
  // With a limit of 5, found still counts all 7, and the fifth kept entry is the newest journal
  // line.
  const SearchResult r = SearchEntries(t.root(), t.user(), Ru("кин"), Sunday10(), 5);
  EXPECT_EQ(r.found, 7u);
  ASSERT_EQ(r.entries.size(), 5u);
  EXPECT_EQ(Cp1251ToUtf8(std::string(LineText(r.entries[4].line))), "Кино (билеты)");
}

TEST_F(Search, AJournalThatCannotBeReadIsNamed) {
  RemoveFile(t.data("Plan/nb202612.dat"));
  // A folder with the journal's name cannot be read as a file.
  ForceDir(t.data("Plan/nb202612.dat"));  // a folder where a month's journal should be
  const SearchResult r = SearchEntries(t.root(), t.user(), Ru("кин"), Sunday10());
  EXPECT_EQ(r.unreadable, t.data("Plan/nb202612.dat"));
  // 7 minus the two lines of the unreadable December journal.
  EXPECT_EQ(r.found, 5u);  // the rest is still found
}

TEST(NextOccurrences, FromNowOn) {
  const DateTime now = MakeDateTime(2026, 12, 13, 10, 0);
  const auto next = [now](const std::string& record, std::size_t count = 1) {
    return NextOccurrences(record, now, count);
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(next(Record("3", "2", "11|01.12.2026|00:00", "22|09:00", "x"), 2),
            (V{"14.12.2026 09:00", "15.12.2026 09:00"}));
  // An occurrence exactly at now still counts, so 10:00 today is returned.
  EXPECT_EQ(next(Record("3", "2", "11|01.12.2026|00:00", "22|10:00", "x")), V{"13.12.2026 10:00"});
  // A record with no time gives the date followed by a space.
  EXPECT_EQ(next(Record("3", "2", "11|01.12.2026|00:00", "21", "x")), V{"13.12.2026 "});
  // Yearly on 29.02: 2027 has no such day, so the next occurrence is in 2028.
  EXPECT_EQ(next(Record("3", "5|29.02", "11|01.12.2026|00:00", "21", "x")), V{"29.02.2028 "});
  EXPECT_EQ(next(Record("3", "1|12.12.2026", "", "21", "x")), V{});
  EXPECT_EQ(next(Record("3", "2", "13|01.12.2026|00:00|10.12.2026", "21", "x")), V{});
  // A text that is no record yields nothing instead of failing.
  EXPECT_EQ(next("garbage"), V{});
}

}  // namespace
}  // namespace krav
