// A field of the editor's pages as typed and as the engine reads it: the
// text is kept to be shown again, the value is what it says, read once when
// the text is taken from its page. Checks and writers use the value.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "engine/dates.h"
#include "engine/money.h"
#include "engine/reading.h"

namespace krav::app {

template <class T, Reading<T> (*Read)(std::string_view)>
class TypedField {
 public:
  TypedField() : value_(Read(text_).value) {}
  explicit TypedField(std::string_view text) : text_(text), value_(Read(text_).value) {}
  TypedField& operator=(std::string_view text) {
    text_ = text;
    value_ = Read(text_).value;
    return *this;
  }
  TypedField& operator=(const char* text) { return *this = std::string_view(text); }
  TypedField& operator=(const std::string& text) { return *this = std::string_view(text); }
  const std::string& text() const { return text_; }
  void clear() { *this = std::string_view(); }
  const std::optional<T>& value() const { return value_; }
  bool reads() const { return value_.has_value(); }
  // Two fields are equal by their texts: the page shows the text.
  bool operator==(const TypedField& other) const { return text_ == other.text_; }
  friend bool operator==(const TypedField& f, std::string_view text) { return f.text_ == text; }
  friend std::ostream& operator<<(std::ostream& out, const TypedField& f) { return out << f.text_; }

 private:
  std::string text_;
  std::optional<T> value_;
};

using TypedDate = TypedField<DayNumber, ReadDay>;    // dd.mm.yy or dd.mm.yyyy
using TypedTime = TypedField<int, ReadTimeOfDay>;    // hh:mm, a minute of the day
using TypedAmount = TypedField<Kopecks, ReadMoney>;  // an amount of money

// The stored forms of a field that reads ("dd.mm.yyyy", "hh:mm", the grouped
// amount); a text that does not is written as it stands.
inline std::string Stored(const TypedDate& f) {
  return f.value() ? DateToText(static_cast<double>(*f.value())) : f.text();
}
inline std::string Stored(const TypedTime& f) { return f.value() ? MinuteText(*f.value()) : f.text(); }
inline std::string Stored(const TypedAmount& f) { return f.value() ? GroupedMoneyText(*f.value()) : f.text(); }

}  // namespace krav::app
