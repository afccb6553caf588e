#pragma once
// Russian code pages and the runtime's Russian text rules.
//
// Text inside the program is UTF-8. Table texts are kept in code page 1251;
// exchange files, dBase files and old text exports use 1251, 866 or KOI8-R.
// A character that a code page lacks is written as '?' (the substitute the
// runtime's own conversions used), so a conversion never fails and never
// loses the length of a fixed-width field. Malformed UTF-8 is no error
// either: each ill-formed sequence becomes one '?' (one character for
// utf8Length and utf8Left too), and nothing is read past the end.

#include <string>
#include <string_view>

enum class CodePage { Cp1251, Cp866, Koi8r };

// UTF-8 → code page bytes; characters the page lacks become '?'.
std::string toCodePage(std::string_view utf8, CodePage page);
// The first character of a UTF-8 text that the code page lacks (its UTF-8
// bytes), empty when the page holds them all: what an entry refuses rather
// than store as '?'.
std::string_view firstForeignChar(std::string_view utf8, CodePage page);
// Code page bytes → UTF-8; every byte maps to a character (1251's unassigned
// 0x98 to U+0098), so bytes → UTF-8 → bytes gives the same bytes back.
std::string fromCodePage(std::string_view bytes, CodePage page);
// The same into `out`, whose room is used again: a list fills the strings
// of the rows it showed before.
void assignFromCodePage(std::string& out, std::string_view bytes, CodePage page);

inline std::string toCp1251(std::string_view utf8) { return toCodePage(utf8, CodePage::Cp1251); }
inline std::string fromCp1251(std::string_view bytes) { return fromCodePage(bytes, CodePage::Cp1251); }

// Number of characters (code points) of a UTF-8 text.
size_t utf8Length(std::string_view utf8);
// The first `chars` characters of a UTF-8 text (all of it when shorter).
std::string_view utf8Left(std::string_view utf8, size_t chars);
// The `chars` characters from character `from` (0-based) on.
std::string_view utf8Mid(std::string_view utf8, size_t from, size_t chars);
// The text cut or padded with blanks to exactly `chars` characters: a
// fixed-width field of a packed parameter, where a Russian letter takes two
// bytes.
std::string utf8Padded(std::string_view utf8, size_t chars);
// The text without its trailing blanks (the runtime's CLIP), and without its
// leading blanks too.
std::string_view clipBlanks(std::string_view s);
std::string_view stripBlanks(std::string_view s);

// Upper and lower case of Russian and Latin letters (ё ⇄ Ё included) and of
// the other Cyrillic letters of code page 1251 (і ⇄ І, ґ ⇄ Ґ …); other
// characters, and malformed UTF-8 bytes, stay as they are.
std::string upperRu(std::string_view utf8);
std::string lowerRu(std::string_view utf8);

// The runtime's Russian collation of two texts, case-sensitive: letters in
// alphabetical order regardless of case (а/А before б/Б …, ё/Ё right after
// е/Е), a word and its capitalised form distinct but adjacent, blanks and
// punctuation before digits, digits before letters, Latin before Cyrillic. Trailing blanks are not
// significant (fixed-width fields are blank-padded). Lower case goes first
// when two texts differ only in case ("москва" < "Москва" < "мост"); texts
// compare equal only when they are equal after clipping, so the order is
// strict and weak as SQLite indexes need. The exact rule is in codepage.cpp.
// Allocates nothing. Returns -1, 0 or 1.
int collateRu(std::string_view a, std::string_view b);
// The same on code page 1251 bytes, for the file layer's keys.
int collateRu1251(std::string_view a, std::string_view b);
