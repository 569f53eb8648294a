// What the last pass left undone, kept in "sync.undone" for the person: the
// events it did not take, the records it did not send, conflicts and the
// server's refusals of that pass, the records that match no event on a
// first pass against a calendar that was not empty, and deletions waiting
// for a confirmation. Lasting conditions stay listed while they hold; a
// conflict or a refusal is listed by the pass in which it happened.
#pragma once

#include <string>
#include <vector>

namespace krav::sync {

struct UndoneItem {
  enum class Kind : char {
    EventNotTaken = 'E',  // key: the event's href
    RecordNotSent = 'R',  // key: the record line
    Conflict = 'C',       // key: the record line kept here
    Refused = 'X',        // key: the record line the server refused
    Unmatched = 'M',      // key: the record line
    MassDeletion = 'D',   // key: empty
  };
  Kind kind;
  std::string key;   // cp1251 for a record line, else as the server gave it
  std::string text;  // UTF-8, already safe to show
  bool operator==(const UndoneItem& o) const { return kind == o.kind && key == o.key; }
};

std::string UndoneFile(const std::string& dataDir);  // "sync.undone"

// A missing file is an empty list. False, with error (UTF-8, the file
// named), when it cannot be read or is damaged.
bool LoadUndone(const std::string& dataDir, std::vector<UndoneItem>& items, std::string& error);
// Writes the list; an empty one removes the file.
bool SaveUndone(const std::string& dataDir, const std::vector<UndoneItem>& items);

// The items of `now` that `before` did not have: what the person is told of.
std::vector<UndoneItem> NewItems(const std::vector<UndoneItem>& before, const std::vector<UndoneItem>& now);

}  // namespace krav::sync
