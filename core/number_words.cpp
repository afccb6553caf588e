/*
 * Turns a whole number into Russian words, three digits at a time from billions down to units.
 * Each group leaves an ending index that endingFor maps to one of three word endings: spellNumber
 * uses it for its own group names and hands the last one to the caller. Words are appended with a
 * blank before each, so finishWords has to trim and capitalise the assembled text.
 */
#include "core/number_words.h"

#include "platform/runtime/codepage.h"

namespace {

constexpr const char* kUnits[10] = {"",     "один",  "два",  "три",    "четыре",
                                    "пять", "шесть", "семь", "восемь", "девять"};
// The units before "тысяча", which is feminine.
constexpr const char* kUnitsFeminine[10] = {"",     "одна",  "две",  "три",    "четыре",
                                            "пять", "шесть", "семь", "восемь", "девять"};
// Indexed by the units digit once the tens digit is 1: 10 is entry 0, 13 is entry 3.
constexpr const char* kTeens[10] = {"десять",       "одиннадцать", "двенадцать",  "тринадцать",
                                    "четырнадцать", "пятнадцать",  "шестнадцать", "семнадцать",
                                    "восемнадцать", "девятнадцать"};
constexpr const char* kTens[10] = {"",          "десять",     "двадцать",  "тридцать",    "сорок",
                                   "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
constexpr const char* kHundreds[10] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                       "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};

struct GroupName {
  const char* stem;
  const char* one;
  const char* few;
  const char* many;
};
// Groups 2 (thousands) to 4 (billions).
constexpr GroupName kGroupNames[5] = {
    {}, {}, {"тысяч", "а", "и", ""}, {"миллион", "", "а", "ов"}, {"миллиард", "", "а", "ов"},
};

void appendWord(std::string& text, std::string_view word) {
  text += ' ';
  text += word;
}

// UTF-8 bytes of а…я are D0 B0…D0 BF and D1 80…D1 8F; their capitals А…Я
// are D0 90…D0 AF. ё (D1 91) is left alone, as it always was.
void capitaliseFirst(std::string& text) {
  if (text.size() < 2) return;
  auto b0 = static_cast<unsigned char>(text[0]), b1 = static_cast<unsigned char>(text[1]);
  if (b0 == 0xD0 && b1 >= 0xB0 && b1 <= 0xBF) {
    text[1] = char(b1 - 0x20);
  } else if (b0 == 0xD1 && b1 >= 0x80 && b1 <= 0x8F) {
    text[0] = char(0xD0);
    // The capitals of р…я sit under the other lead byte, so both bytes change: р D1 80 becomes Р
    // D0 A0.
    text[1] = char(b1 + 0x20);
  }
}

}  // namespace

NumberWords spellNumber(int64_t n) {
  NumberWords words;
  // A larger number would lose its trillions to the % 1000 below.
  if (n < 1 || n > 999'999'999'999) return words;
  int64_t divisor = 1'000'000'000;
  for (int group = 4; group >= 1; --group, divisor /= 1000) {
    const int value = int(n / divisor % 1000);
    const int hundreds = value / 100, tens = value / 10 % 10, units = value % 10;
    // The last word appended decides the ending: 21 thousand ends on "одна" and gives 1, "тысяча",
    // while 11 thousand is a teen and gives 10, "тысяч".
    int ending = 0;
    if (hundreds != 0) {
      appendWord(words.text, kHundreds[hundreds]);
      ending = 10;
    }
    if (tens == 1) {
      appendWord(words.text, kTeens[units]);
      ending = 10;
    } else {
      if (tens != 0) {
        appendWord(words.text, kTens[tens]);
        ending = 10;
      }
      if (units != 0) {
        appendWord(words.text, (group == 2 ? kUnitsFeminine : kUnits)[units]);
        ending = units;
      }
    }
    if (group == 1) {
      // An empty higher group adds no name, so 1 000 005 gives "один миллион пять" and index 5.
      words.unitsEnding = ending;
    } else if (ending != 0) {
      const GroupName& name = kGroupNames[group];
      appendWord(words.text, std::string(name.stem) + endingFor(ending, name.one, name.few, name.many));
    }
  }
  return words;
}

const char* endingFor(int index, const char* one, const char* few, const char* many) {
  if (index == 1) return one;
  if (index >= 2 && index <= 4) return few;
  return many;
}

std::string finishWords(std::string_view text, size_t length) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::string result(text);
  capitaliseFirst(result);
  // The cut may fall right after a word's blank, hence the trimming that follows it.
  result.resize(utf8Left(result, length).size());
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}
