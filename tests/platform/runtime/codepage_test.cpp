#include "platform/runtime/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kUpperAlphabet = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
const std::string kLowerAlphabet = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя";

std::string byteString(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += char(b);
  return s;
}

std::string hex(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[uint8_t(c) >> 4];
    out += digits[uint8_t(c) & 15];
  }
  return out;
}

const char* pageName(CodePage page) {
  switch (page) {
    case CodePage::Cp1251: return "Cp1251";
    case CodePage::Cp866: return "Cp866";
    case CodePage::Koi8r: return "Koi8r";
  }
  return "?";
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// --- every byte of every page ------------------------------------------------

class EveryByte : public testing::TestWithParam<CodePage> {};

TEST_P(EveryByte, RoundTripsThroughUtf8AsOneDistinctCharacter) {
  const CodePage page = GetParam();
  std::set<std::string> seen;
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, char(b));
    const std::string utf8 = fromCodePage(byte, page);
    EXPECT_EQ(utf8Length(utf8), 1u) << "byte " << hex(byte);
    EXPECT_EQ(toCodePage(utf8, page), byte) << "byte " << hex(byte) << " is " << utf8;
    EXPECT_TRUE(seen.insert(utf8).second) << "byte " << hex(byte) << " repeats " << utf8;
  }
  // The whole page at once, as a field's bytes would go.
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  EXPECT_EQ(toCodePage(fromCodePage(all, page), page), all);
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryByte,
                         testing::Values(CodePage::Cp1251, CodePage::Cp866, CodePage::Koi8r),
                         [](const auto& info) { return std::string(pageName(info.param)); });

// --- known characters at known bytes -----------------------------------------

struct PageCase {
  const char* name;
  CodePage page;
  std::string utf8;
  std::string bytes;
};
std::ostream& operator<<(std::ostream& os, const PageCase& c) {
  return os << pageName(c.page) << " " << c.name;
}

std::string byteRun(int from, int to) {
  std::string s;
  for (int b = from; b <= to; ++b) s += char(b);
  return s;
}

class KnownBytes : public testing::TestWithParam<PageCase> {};

TEST_P(KnownBytes, ConvertBothWays) {
  const PageCase& c = GetParam();
  EXPECT_EQ(hex(toCodePage(c.utf8, c.page)), hex(c.bytes));
  EXPECT_EQ(fromCodePage(c.bytes, c.page), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KnownBytes,
    testing::Values(
        PageCase{"upper А–Я", CodePage::Cp1251, "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", byteRun(0xC0, 0xDF)},
        PageCase{"lower а–я", CodePage::Cp1251, "абвгдежзийклмнопрстуфхцчшщъыьэюя", byteRun(0xE0, 0xFF)},
        PageCase{"Ё ё", CodePage::Cp1251, "Ёё", byteString({0xA8, 0xB8})},
        PageCase{"signs", CodePage::Cp1251, "№«»—–…€\u00A0",
                 byteString({0xB9, 0xAB, 0xBB, 0x97, 0x96, 0x85, 0x88, 0xA0})},
        PageCase{"other Cyrillic", CodePage::Cp1251, "ІіЇїЄєҐґЎў",
                 byteString({0xB2, 0xB3, 0xAF, 0xBF, 0xAA, 0xBA, 0xA5, 0xB4, 0xA1, 0xA2})},
        PageCase{"ASCII", CodePage::Cp1251, "Ok 1-2, \"x\"\t\n", "Ok 1-2, \"x\"\t\n"},
        PageCase{"upper А–Я", CodePage::Cp866, "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", byteRun(0x80, 0x9F)},
        PageCase{"lower а–п", CodePage::Cp866, "абвгдежзийклмноп", byteRun(0xA0, 0xAF)},
        PageCase{"lower р–я", CodePage::Cp866, "рстуфхцчшщъыьэюя", byteRun(0xE0, 0xEF)},
        PageCase{"Ё ё №", CodePage::Cp866, "Ёё№", byteString({0xF0, 0xF1, 0xFC})},
        PageCase{"box", CodePage::Cp866, "┌─┐│└┘╔═╗║╚╝░▒▓█",
                 byteString({0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xB0,
                             0xB1, 0xB2, 0xDB})},
        PageCase{"lower", CodePage::Koi8r, "юабцдефгхийклмнопярстужвьызшэщчъ", byteRun(0xC0, 0xDF)},
        PageCase{"upper", CodePage::Koi8r, "ЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ", byteRun(0xE0, 0xFF)},
        PageCase{"Ё ё", CodePage::Koi8r, "Ёё", byteString({0xB3, 0xA3})},
        PageCase{"box", CodePage::Koi8r, "┌─┐│└┘╔═╗║╚╝░▒▓█",
                 byteString({0x82, 0x80, 0x83, 0x81, 0x84, 0x85, 0xA5, 0xA0, 0xA8, 0xA1, 0xAB, 0xAE, 0x90,
                             0x91, 0x92, 0x8D})}));

// Runs of ASCII of every length before, between and after letters of the
// high half, so that each letter falls at every place of an eight-byte word.
TEST(CodePage, LettersAmongRunsOfAsciiConvertWhereverTheyStand) {
  for (size_t before = 0; before <= 17; ++before)
    for (size_t between = 0; between <= 9; ++between) {
      const std::string a(before, 'a'), b(between, '7');
      const std::string bytes = a + "\xC6" + b + "\xE6\xA8" + a;
      EXPECT_EQ(fromCodePage(bytes, CodePage::Cp1251), a + "Ж" + b + "жЁ" + a) << before << " " << between;
    }
}

TEST(CodePage, RussianAlphabetRoundTripsInEveryPage) {
  for (CodePage page : {CodePage::Cp1251, CodePage::Cp866, CodePage::Koi8r}) {
    for (const std::string& alphabet : {kUpperAlphabet, kLowerAlphabet}) {
      const std::string bytes = toCodePage(alphabet, page);
      EXPECT_EQ(bytes.size(), 33u) << pageName(page);
      EXPECT_EQ(bytes.find('?'), std::string::npos) << pageName(page);
      EXPECT_EQ(fromCodePage(bytes, page), alphabet) << pageName(page);
    }
  }
}

// --- characters a page lacks, and malformed UTF-8 ----------------------------

struct SubstituteCase {
  const char* name;
  CodePage page;
  std::string utf8;
  std::string bytes;
};
std::ostream& operator<<(std::ostream& os, const SubstituteCase& c) {
  return os << pageName(c.page) << " " << c.name;
}

class Substitutes : public testing::TestWithParam<SubstituteCase> {};

// One '?' per missing character or malformed sequence: a fixed-width field
// keeps the width the user typed, and the character after a bad sequence
// survives.
TEST_P(Substitutes, BecomeOneQuestionMarkEach) {
  const SubstituteCase& c = GetParam();
  EXPECT_EQ(hex(toCodePage(c.utf8, c.page)), hex(c.bytes));
  EXPECT_EQ(utf8Length(c.utf8), c.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Substitutes,
    testing::Values(SubstituteCase{"Latin with accent", CodePage::Cp1251, "café", "caf?"},
                    SubstituteCase{"CJK", CodePage::Cp1251, "日本", "??"},
                    SubstituteCase{"four-byte", CodePage::Cp1251, "a😀b", "a?b"},
                    SubstituteCase{"box in 1251", CodePage::Cp1251, "│А│", "?\xC0?"},
                    SubstituteCase{"euro in 866", CodePage::Cp866, "5€", "5?"},
                    SubstituteCase{"Ђ in KOI8-R", CodePage::Koi8r, "Ђя", "?\xD1"},
                    SubstituteCase{"stray continuation", CodePage::Cp1251, "a\x80z", "a?z"},
                    SubstituteCase{"lead byte at the end", CodePage::Cp1251, "Я\xD0", "\xDF?"},
                    SubstituteCase{"lead before ASCII", CodePage::Cp1251,
                                   "\xD0"
                                   "A",
                                   "?A"},
                    SubstituteCase{"lead before a letter", CodePage::Cp1251,
                                   "\xE2\x84"
                                   "Ж",
                                   "?\xC6"},
                    SubstituteCase{"cut four-byte", CodePage::Cp1251,
                                   "\xF0\x9F\x98"
                                   "x",
                                   "?x"},
                    SubstituteCase{"overlong two-byte", CodePage::Cp1251, "\xC0\xAF", "??"},
                    SubstituteCase{"overlong three-byte", CodePage::Cp1251, "\xE0\x80\xAF", "???"},
                    SubstituteCase{"surrogate", CodePage::Cp1251, "\xED\xA0\x80", "???"},
                    SubstituteCase{"beyond U+10FFFF", CodePage::Cp1251, "\xF4\x90\x80\x80", "????"},
                    SubstituteCase{"invalid lead bytes", CodePage::Cp1251, "\xF8\xFF\xFE", "???"},
                    SubstituteCase{"cp1251 bytes by mistake", CodePage::Cp1251, "\xCC\xEE\xF1\xEA\xE2\xE0",
                                   "??????"}));

TEST(CodePage, NeverReadsPastTheEndOfTheText) {
  // The byte after the view would complete "А"; the view alone is cut short.
  const std::string buffer = "x\xD0\x90";
  const std::string_view cut(buffer.data(), 2);
  EXPECT_EQ(toCp1251(cut), "x?");
  EXPECT_EQ(utf8Length(cut), 2u);
  EXPECT_EQ(utf8Left(cut, 5), cut);
  EXPECT_EQ(upperRu(cut), "X\xD0");
  EXPECT_EQ(sign(collateRu(cut, "x")), 1);
  EXPECT_EQ(toCp1251(std::string_view()), "");
  EXPECT_EQ(fromCp1251(std::string_view()), "");
}

// --- characters of UTF-8 text --------------------------------------------------

TEST(Utf8, LengthAndLeftCountCharactersNotBytes) {
  EXPECT_EQ(utf8Length(""), 0u);
  EXPECT_EQ(utf8Length("Москва"), 6u);
  EXPECT_EQ(utf8Length("№ 5 — €😀"), 8u);
  EXPECT_EQ(utf8Left("Москва", 3), "Мос");
  EXPECT_EQ(utf8Left("Москва", 0), "");
  EXPECT_EQ(utf8Left("Москва", 6), "Москва");
  EXPECT_EQ(utf8Left("Москва", 100), "Москва");
  // Fewer characters than the limit in more bytes than it, and a cut just
  // after a run of ASCII.
  EXPECT_EQ(utf8Left("Москва", 7), "Москва");
  EXPECT_EQ(utf8Left("ab Москва", 4), "ab М");
  EXPECT_EQ(utf8Length("ab Москва"), 9u);
  EXPECT_EQ(utf8Left("a€😀b", 3), "a€😀");
  // A malformed sequence counts as the one character it converts to.
  EXPECT_EQ(utf8Left("\xE2\x84"
                     "Ж",
                     1),
            "\xE2\x84");
  EXPECT_EQ(utf8Left("a\x80"
                     "b",
                     2),
            "a\x80");
}

TEST(Utf8, LeftNeverSplitsACharacter) {
  const std::string text = "Ёж№€😀z\xD0";
  size_t previous = 0;
  for (size_t n = 0; n <= utf8Length(text); ++n) {
    const std::string_view left = utf8Left(text, n);
    EXPECT_EQ(utf8Length(left), n);
    EXPECT_EQ(toCp1251(left), toCp1251(text).substr(0, n));
    EXPECT_GE(left.size(), previous);
    previous = left.size();
  }
}

TEST(Utf8, FixedWidthFieldsHoldCharacters) {
  EXPECT_EQ(utf8Padded("Отгрузка", 10), "Отгрузка  ");
  EXPECT_EQ(utf8Padded("Отгрузка", 3), "Отг");
  EXPECT_EQ(utf8Padded("", 2), "  ");
  // Fields packed one after another come back as they were put.
  const std::string packed = utf8Padded("Набор", 40) + utf8Padded("для документа № 5", 60) + "0";
  EXPECT_EQ(utf8Length(packed), 101u);
  EXPECT_EQ(utf8Mid(packed, 0, 5), "Набор");
  EXPECT_EQ(utf8Mid(packed, 40, 17), "для документа № 5");
  EXPECT_EQ(utf8Mid(packed, 100, 10), "0");
  EXPECT_EQ(utf8Mid(packed, 200, 10), "");
}

// --- case ---------------------------------------------------------------------

struct CaseCase {
  std::string text;
  std::string upper;
  std::string lower;
};
std::ostream& operator<<(std::ostream& os, const CaseCase& c) { return os << c.text; }

class RussianCase : public testing::TestWithParam<CaseCase> {};

TEST_P(RussianCase, UpperAndLower) {
  const CaseCase& c = GetParam();
  EXPECT_EQ(upperRu(c.text), c.upper);
  EXPECT_EQ(lowerRu(c.text), c.lower);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RussianCase,
    testing::Values(CaseCase{"ёлка", "ЁЛКА", "ёлка"}, CaseCase{"ЁЖИК", "ЁЖИК", "ёжик"},
                    CaseCase{kLowerAlphabet, kUpperAlphabet, kLowerAlphabet},
                    CaseCase{"ООО «Ромашка-2» ltd.", "ООО «РОМАШКА-2» LTD.", "ооо «ромашка-2» ltd."},
                    CaseCase{"Щётка № 5, café", "ЩЁТКА № 5, CAFé", "щётка № 5, café"},
                    CaseCase{"Ґанок Її Єва", "ҐАНОК ЇЇ ЄВА", "ґанок її єва"},
                    CaseCase{"AbcXyz 0-9 @[`{", "ABCXYZ 0-9 @[`{", "abcxyz 0-9 @[`{"},
                    CaseCase{"я\x80Я\xD0", "Я\x80Я\xD0", "я\x80я\xD0"}, CaseCase{"", "", ""}));

TEST(RussianCase, EveryLetterOf1251HasItsPair) {
  for (int b = 0; b < 256; ++b) {
    const std::string c = fromCp1251(std::string(1, char(b)));
    const std::string up = upperRu(c), low = lowerRu(c);
    EXPECT_EQ(upperRu(low), up) << hex(std::string(1, char(b)));
    EXPECT_EQ(lowerRu(up), low) << hex(std::string(1, char(b)));
    EXPECT_EQ(utf8Length(up), 1u);
    EXPECT_EQ(fromCp1251(toCp1251(up)), up) << "upper case of " << c << " is outside 1251";
    if (b >= 0xE0) {
      EXPECT_EQ(toCp1251(up), std::string(1, char(b - 0x20))) << c;
    }
  }
}

// --- collation -----------------------------------------------------------------

struct CollateCase {
  std::string a;
  std::string b;
  int expected;  // sign of collateRu(a, b)
};
std::ostream& operator<<(std::ostream& os, const CollateCase& c) {
  return os << '"' << c.a << "\" "
            << (c.expected < 0   ? "<"
                : c.expected > 0 ? ">"
                                 : "==")
            << " \"" << c.b << '"';
}

class Collation : public testing::TestWithParam<CollateCase> {};

TEST_P(Collation, OrdersBothWaysAndAgreesOn1251) {
  const CollateCase& c = GetParam();
  EXPECT_EQ(collateRu(c.a, c.b), c.expected);
  EXPECT_EQ(collateRu(c.b, c.a), -c.expected);
  EXPECT_EQ(collateRu1251(toCp1251(c.a), toCp1251(c.b)), c.expected);
  EXPECT_EQ(collateRu1251(toCp1251(c.b), toCp1251(c.a)), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Collation,
    testing::Values(
        // Alphabetical regardless of case.
        CollateCase{"аист", "Банк", -1}, CollateCase{"Банк", "волк", -1}, CollateCase{"Аист", "банк", -1},
        CollateCase{"Яблоко", "юла", 1},
        // A word and its capitalised form: distinct, adjacent, lower case first.
        CollateCase{"москва", "Москва", -1}, CollateCase{"Москва", "мост", -1},
        CollateCase{"москва", "МОСКВА", -1}, CollateCase{"мОсква", "Москва", -1},
        CollateCase{"Москвa", "Москва", -1},  // Latin "a" at the end
        CollateCase{"Москва", "Москва", 0},
        // A shorter word first, before case is looked at.
        CollateCase{"Мос", "москва", -1}, CollateCase{"ab", "abc", -1},
        // ё/Ё right after е/Е.
        CollateCase{"ель", "ёж", -1}, CollateCase{"ёж", "жук", -1}, CollateCase{"Ёж", "жук", -1},
        CollateCase{"ёж", "Ёж", -1}, CollateCase{"ежи", "ёж", -1}, CollateCase{"Ежи", "ёж", -1},
        CollateCase{"Фёдоров", "Федоров", 1},
        // Blanks and punctuation, then digits, then Latin, then Cyrillic.
        CollateCase{"9", "a", -1}, CollateCase{"123", "abc", -1}, CollateCase{"9", "А", -1},
        CollateCase{"zebra", "аист", -1}, CollateCase{"Z", "а", -1}, CollateCase{" 1", "1", -1},
        CollateCase{"-5", "0", -1}, CollateCase{"№1", "1", -1}, CollateCase{"«Альфа»", "Альфа", -1},
        CollateCase{"ООО Альфа",
                    "ООО"
                    "\u00A0"
                    "Альфа",
                    -1},
        CollateCase{"ООО Бета", "ОООАльфа", -1}, CollateCase{"10", "9", -1},
        // Trailing blanks are not significant; leading and inner ones are.
        CollateCase{"abc", "abc   ", 0}, CollateCase{"Москва ", "Москва", 0}, CollateCase{"", "    ", 0},
        CollateCase{"", "a", -1}, CollateCase{" abc", "abc", -1}, CollateCase{"abc", "abc d", -1},
        CollateCase{"a b", "ab", -1},
        CollateCase{"abc"
                    "\u00A0",
                    "abc", 1},
        // Other Cyrillic letters of 1251 after я.
        CollateCase{"Іван", "Яков", 1}, CollateCase{"іван", "Іван", -1}));

TEST(Collation, TextsOutside1251StayDistinctAndOrdered) {
  // Characters 1251 lacks sort after all of its own, by code point, never
  // equal to the '?' they would be stored as.
  EXPECT_EQ(collateRu("é", "?"), 1);
  EXPECT_EQ(collateRu("é", "я"), 1);
  EXPECT_EQ(collateRu("é", "ê"), -1);
  EXPECT_EQ(collateRu("日", "é"), 1);
  // Malformed bytes are weighed one by one after everything else.
  EXPECT_EQ(collateRu("\x80", "\x81"), -1);
  EXPECT_EQ(collateRu("\xD0", "😀"), 1);
  EXPECT_EQ(collateRu("a\xD0", "a\xD0"), 0);
  EXPECT_EQ(collateRu("\xE2\x84", "\xE2\x84\x96"), 1);  // cut "№" after the whole one
}

TEST(Collation, SharedBytesEndingInsideACharacterAreWeighedWhole) {
  // The texts share their first bytes, but those bytes begin different
  // characters; each comparison must weigh whole characters from the start
  // of the one that differs.
  EXPECT_EQ(collateRu("ёж", "ёЖ"), -1);  // ж D0 B6, Ж D0 96
  EXPECT_EQ(collateRu("яя", "яЯ"), -1);  // я D1 8F, Я D0 AF
  EXPECT_EQ(collateRu("\xD0"
                      "A",
                      "\xD0\x90"),
            1);  // malformed, then "А"
  EXPECT_EQ(collateRu("\xD0\x90",
                      "\xD0"
                      "A"),
            -1);
  EXPECT_EQ(collateRu("a\xE2\x84\x96",
                      "a\xE2\x84"
                      "b"),
            -1);  // "№" against a cut one
  EXPECT_EQ(collateRu("a\xE2\x84"
                      "b",
                      "a\xE2\x84\x96"),
            1);
}

TEST(Collation, EverySingle1251CharacterHasItsOwnPlace) {
  std::vector<std::string> chars;
  for (int b = 0; b < 256; ++b) chars.emplace_back(1, char(b));
  std::sort(chars.begin(), chars.end(),
            [](const std::string& x, const std::string& y) { return collateRu1251(x, y) < 0; });
  const std::string first = chars.front();
  // The blank clips to the empty text; every other byte is strictly above it.
  EXPECT_EQ(first, " ");
  for (size_t i = 1; i < chars.size(); ++i)
    EXPECT_LT(collateRu1251(chars[i - 1], chars[i]), 0) << hex(chars[i - 1]) << " " << hex(chars[i]);
  auto position = [&](const std::string& utf8) {
    return std::find(chars.begin(), chars.end(), toCp1251(utf8)) - chars.begin();
  };
  EXPECT_LT(position("~"), position("0"));
  EXPECT_LT(position("»"), position("0"));
  EXPECT_LT(position("9"), position("a"));
  EXPECT_LT(position("Z"), position("а"));
  EXPECT_LT(position("е"), position("ё"));
  EXPECT_LT(position("Ё"), position("ж"));
  EXPECT_LT(position("Я"), position("ђ"));
  // The UTF-8 collation weighs each character as its 1251 byte does.
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 256; ++y) {
      const std::string a(1, char(x)), b(1, char(y));
      ASSERT_EQ(collateRu(fromCp1251(a), fromCp1251(b)), collateRu1251(a, b)) << hex(a) << " " << hex(b);
    }
}

// A word list in its expected order: sorting it from any shuffle gives it
// back, and the order is a strict weak one in both forms of the text.
class CollationOrder : public testing::Test {
 protected:
  const std::vector<std::string> sorted_ = {
      "",         " !",       "(Альфа)",
      "-5",       "«Бета»",   "0",
      "007",      "10",       "2",
      "9 мая",    "9мая",     "Abc",
      "abc d",    "ABC1",     "zebra",
      "Zebra",    "а",        "А",
      "аист",     "Аист",     "Банк",
      "волк",     "Волк",     "ВОЛК",
      "Ель",      "ёж",       "Ёж",
      "ЁЖ",       "Ёлка",     "жук",
      "мОсква",   "Москва",   "МОСКВА",
      "Москва1",  "мост",     "Мост",
      "ООО Рога", "ООО Рога", "ООО Рога и копыта",
      "ОООРога",  "юла",      "Юла",
      "я",        "Я",        "яблоко",
      "Яблоко",   "іван",     "Іван",
  };
};

TEST_F(CollationOrder, SortingAShuffleGivesTheSameOrderEveryTime) {
  // "ООО Рога" appears twice on purpose: equal texts, adjacent after sorting.
  for (unsigned seed = 1; seed <= 50; ++seed) {
    std::vector<std::string> words = sorted_;
    std::shuffle(words.begin(), words.end(), std::mt19937(seed));
    std::sort(words.begin(), words.end(),
              [](const std::string& a, const std::string& b) { return collateRu(a, b) < 0; });
    ASSERT_EQ(words, sorted_) << "seed " << seed;
    std::vector<std::string> bytes;
    for (const std::string& w : sorted_) bytes.push_back(toCp1251(w));
    std::vector<std::string> shuffled = bytes;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
    std::sort(shuffled.begin(), shuffled.end(),
              [](const std::string& a, const std::string& b) { return collateRu1251(a, b) < 0; });
    ASSERT_EQ(shuffled, bytes) << "seed " << seed;
  }
}

TEST_F(CollationOrder, IsAStrictWeakOrderInUtf8AndIn1251) {
  std::vector<std::string> words = sorted_;
  // Blank-padded forms, as fixed-width fields hold them.
  for (const std::string& w : sorted_) words.push_back(w + "   ");
  const size_t n = words.size();
  auto clip = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      const std::string &a = words[i], &b = words[j];
      const int ab = collateRu(a, b);
      EXPECT_EQ(ab, -collateRu(b, a)) << a << " | " << b;
      EXPECT_EQ(ab == 0, clip(a) == clip(b)) << a << " | " << b;
      EXPECT_EQ(collateRu1251(toCp1251(a), toCp1251(b)), ab) << a << " | " << b;
      for (size_t k = 0; k < n; ++k) {
        const std::string& c = words[k];
        if (ab <= 0 && collateRu(b, c) <= 0) {
          EXPECT_LE(collateRu(a, c), 0) << a << " | " << b << " | " << c;
        }
        if (ab < 0 && collateRu(b, c) < 0) {
          EXPECT_LT(collateRu(a, c), 0) << a << " | " << b << " | " << c;
        }
      }
    }
}
