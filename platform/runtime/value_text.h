#pragma once
// Between a raw value (see use.h) and what the user reads and types: a
// picture formats a value for display and parses typed text back. Windows
// and reports both format through these, so a value reads alike everywhere.

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/decimal.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/use.h"

// The text shown for a raw value (blanks trimmed: alignment is the
// caller's business). Without a picture dates and times still show the
// usual way.
std::string displayText(std::string_view picture, ValueKind kind, std::string_view raw);

// The same with the picture read once, for many values shown alike: a
// list's column formats every cell of every page through one.
class DisplayFormat {
 public:
  DisplayFormat(std::string_view picture, ValueKind kind);
  std::string text(std::string_view raw) const;
  // The same, a text cut where it stands rather than copied.
  std::string text(std::string&& raw) const;
  // The same in place: `raw` becomes its text, in its own room.
  void textInPlace(std::string& raw) const;
  // A number or a date as its raw text would show, without going through
  // that text.
  std::string text(const Decimal& v) const;
  std::string text(Date d) const;

 private:
  std::optional<Picture> picture_;  // none: the raw value as it stands
};

// The raw value of what the user typed; std::nullopt when it is not a value
// of the picture. Texts are cut to `maxChars` (0: no limit) and to the
// picture's width.
std::optional<std::string> parseInput(std::string_view picture, ValueKind kind, int maxChars,
                                      std::string_view typed);

// Whether typing may go on from `typed` in an entry of this picture: a
// number the picture holds, or the start of one ("-", "12."). A number with
// more figures than the picture holds is not, so the entry refuses the key
// that typed it instead of losing the whole number when it is left. Other
// pictures take every key and judge the whole text.
bool typingFits(std::string_view picture, std::string_view typed);
