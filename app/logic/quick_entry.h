// "Быстрая запись": reminders from one phrase, `[when] [time] text` (when and
// time in either order), read into the very state the record editor saves,
// so that each record is the one the editor would write for the same
// choices. A phrase is either read whole or refused with the reason: a
// date, time or repetition left in the text means it was not understood.
// Texts are cp1251.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/logic/record_editor.h"
#include "engine/dates.h"

namespace krav::app {

struct QuickEntry {
  std::vector<EditorState> records;  // ready for SaveRecord; none when the phrase does not read
  std::string understood;            // what was read, shown while typing
  std::string why;                   // why nothing would be saved
};

// Reads a phrase at the moment `now`:
//   when: "сегодня", "завтра", "послезавтра"; "ДД.ММ" or "15 января" (this
//     year, or the next when already past), with a year "ДД.ММ.ГГГГ" or
//     "15 января 2027"; "в понедельник" .. "во вторник" .. (the next such
//     day after today); "через 20 минут", "через час", "через полчаса",
//     "через 2 часа 30 минут" (a moment: no time then), "через 3 дня",
//     "через неделю" (that day); "каждый день", "ежедневно"; "каждую среду",
//     "по средам" (weekly); "каждый будний день", "по будним дням" (five
//     weekly records, Monday to Friday); "каждое 15 число" (monthly);
//     "каждый год 08.03", "каждый год 8 марта" (yearly); none means today;
//   time: "ЧЧ:ММ" or "ЧЧ.ММ", perhaps after "в"; "в 9", "в 10 утра", "в 7
//     вечера", "в 12 дня", "в 2 ночи", "в полдень", "в полночь"; none means
//     the whole day. A bare "ДД.ММ" is a date while no date has been read;
//   text: the rest, not empty, with no date, time or repetition in it.
// Repeating reminders start today without an end.
QuickEntry ReadQuickEntry(std::string_view phrase, DateTime now);

// Saves every record of a phrase that reads in one update of the store:
// all of them or none.
SaveResult SaveQuickEntry(const QuickEntry& entry, const std::string& root, const std::string& user);

}  // namespace krav::app
