#include "platform/runtime/codepage.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Code page tables: the Unicode code point of each byte 0x80–0xFF (bytes below
// 0x80 are ASCII in all three pages).

using HighHalf = std::array<char16_t, 128>;

// Windows-1251. Byte 0x98 has no character in the page; it maps to the C1
// control U+0098 (as Windows itself converts it) so that any field bytes
// survive a trip through UTF-8 and back.
constexpr HighHalf kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0 А–З
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8 И–П
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0 Р–Ч
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8 Ш–Я
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0 а–з
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8 и–п
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0 р–ч
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8 ш–я
};

// CP866, the DOS Russian page.
constexpr HighHalf kCp866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80 А–З
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 88 И–П
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90 Р–Ч
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 98 Ш–Я
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0 а–з
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // A8 и–п
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0 р–ч
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // E8 ш–я
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8
};

// KOI8-R: the letters follow the Latin transliteration, lower case first.
constexpr HighHalf kKoi8r = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,  // 80
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,  // 88
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,  // 90
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,  // 98
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,  // A0
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,  // A8
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,  // B0
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,  // B8
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,  // C0 юабцдефг
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,  // C8 хийклмно
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,  // D0 пярстужв
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,  // D8 ьызшэщчъ
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,  // E0 ЮАБЦДЕФГ
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,  // E8 ХИЙКЛМНО
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,  // F0 ПЯРСТУЖВ
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,  // F8 ЬЫЗШЭЩЧЪ
};

// Every character of the three pages lies below this code point, so the
// reverse direction is a direct table (0 = not in the page; U+0000 is
// handled apart).
constexpr char32_t kReverseLimit = 0x2600;
using Reverse = std::array<uint8_t, kReverseLimit>;

constexpr Reverse reverseOf(const HighHalf& high) {
  Reverse r{};
  for (int i = 0; i < 128; ++i) r[size_t(i)] = uint8_t(i);
  for (int i = 0; i < 128; ++i) r[high[size_t(i)]] = uint8_t(0x80 + i);
  return r;
}

constexpr Reverse kCp1251Reverse = reverseOf(kCp1251);
constexpr Reverse kCp866Reverse = reverseOf(kCp866);
constexpr Reverse kKoi8rReverse = reverseOf(kKoi8r);

const Reverse& reverse(CodePage page) {
  switch (page) {
    case CodePage::Cp866: return kCp866Reverse;
    case CodePage::Koi8r: return kKoi8rReverse;
    case CodePage::Cp1251: break;
  }
  return kCp1251Reverse;
}

// Byte of `page` for a code point, or -1 when the page lacks it.
int byteFor(char32_t cp, const Reverse& rev) {
  if (cp == 0) return 0;
  if (cp >= kReverseLimit || rev[cp] == 0) return -1;
  return rev[cp];
}

// ---------------------------------------------------------------------------
// UTF-8

constexpr char32_t kInvalid = 0xFFFFFFFF;

struct Decoded {
  char32_t cp;  // kInvalid for a malformed sequence
  size_t size;  // bytes taken, at least 1
};

// Decodes the character at the start of `s` (not empty). A malformed
// sequence (stray continuation byte, bad lead byte, overlong form, surrogate,
// beyond U+10FFFF, or cut short by the end of the text) is taken as its
// maximal ill-formed prefix, the way Unicode recommends for substitution, so
// that the valid character after it is not swallowed.
Decoded decode(std::string_view s) {
  const auto b0 = uint8_t(s[0]);
  if (b0 < 0x80) return {b0, 1};
  size_t need;
  char32_t cp;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;       // overlong
    else if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;       // overlong
    else if (b0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return {kInvalid, 1};
  }
  size_t i = 1;
  for (; i <= need; ++i) {
    if (i >= s.size()) return {kInvalid, i};
    const auto b = uint8_t(s[i]);
    if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return {kInvalid, i};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, i};
}

void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// ---------------------------------------------------------------------------
// Case: Latin a–z, the Russian alphabet, and with them the other Cyrillic
// letters of code page 1251 (Ђ Ѓ Є Ѕ І Ї Ј Љ Њ Ћ Ќ Ў Џ Ґ), as the Windows
// Cyrillic case table does; ё ⇄ Ё falls in the U+0450/U+0400 rows.

constexpr char32_t upperOf(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 0x20;
  if (cp >= 0x0430 && cp <= 0x044F) return cp - 0x20;
  if (cp >= 0x0450 && cp <= 0x045F) return cp - 0x50;
  if (cp == 0x0491) return 0x0490;
  return cp;
}

constexpr char32_t lowerOf(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;
  if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;
  if (cp == 0x0490) return 0x0491;
  return cp;
}

template <class Map>
std::string mapCase(std::string_view utf8, Map map) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const Decoded d = decode(utf8);
    // Malformed bytes are no letters: they pass through as they are.
    if (d.cp == kInvalid) out.append(utf8.substr(0, d.size));
    else encode(map(d.cp), out);
    utf8.remove_prefix(d.size);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Collation.
//
// Each character has a primary weight; a text compares by the sequence of its
// primary weights (a proper prefix first), then, when those are all equal, by
// case at the first place where the two texts differ: lower case first. The
// primary weights, lowest first:
//   1. the blank;
//   2. every other character of code page 1251 that is no letter or digit
//      (controls, punctuation, symbols, the no-break space), in 1251 byte order;
//   3. the digits 0–9;
//   4. the Latin letters a–z, either case;
//   5. the Russian letters а–е, ё, ж–я, either case;
//   6. the other Cyrillic letters of 1251, either case, in the order of their
//      upper-case code points: Ђ Ѓ Є Ѕ І Ї Ј Љ Њ Ћ Ќ Ў Џ Ґ;
//   7. (UTF-8 only) characters that 1251 lacks, by code point;
//   8. (UTF-8 only) bytes of malformed UTF-8, by byte value, one at a time.
// Trailing blanks are clipped first. As the blank weighs least, this equals
// comparing the two texts padded with blanks to one width, so a fixed-width
// field and its clipped text sort alike.
//
// The two case forms of a letter are the only characters sharing a primary
// weight, so two texts compare equal only when they are the same after
// clipping: a unique key can hold "Москва" and "москва", and they sit side by
// side. The order is total on clipped texts, hence a strict weak ordering
// fit for SQLite indexes.

struct Weights {
  std::array<uint16_t, 256> primary{};
  std::array<bool, 256> upper{};
};

constexpr int kPunctuationBase = 0x001;  // 1 + byte
constexpr int kDigitBase = 0x200;
constexpr int kLatinBase = 0x300;
constexpr int kRussianBase = 0x400;
constexpr int kOtherCyrillicBase = 0x500;
constexpr char32_t kOutsideBase = 0x1000;      // + code point
constexpr char32_t kMalformedBase = 0x120000;  // + byte, above every code point

constexpr Weights makeWeights() {
  Weights w{};
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = b < 0x80 ? char32_t(b) : char32_t(kCp1251[size_t(b - 0x80)]);
    const char32_t up = upperOf(cp);
    int weight;
    if (cp == ' ') {
      weight = 0;
    } else if (cp >= '0' && cp <= '9') {
      weight = kDigitBase + int(cp - '0');
    } else if (up >= 'A' && up <= 'Z') {
      weight = kLatinBase + int(up - 'A');
    } else if (up >= 0x0410 && up <= 0x042F) {
      // ё goes right after е, so the letters from ж move up by one.
      const int index = int(up - 0x0410);
      weight = kRussianBase + index + (index >= 6 ? 1 : 0);
    } else if (up == 0x0401) {
      weight = kRussianBase + 6;
    } else if (up != cp || lowerOf(cp) != cp) {
      weight = kOtherCyrillicBase + int(up == 0x0490 ? 0x10 : up - 0x0400);
    } else {
      weight = kPunctuationBase + b;
    }
    w.primary[size_t(b)] = uint16_t(weight);
    w.upper[size_t(b)] = up == cp && lowerOf(cp) != cp;
  }
  return w;
}

constexpr Weights kWeights = makeWeights();

// One character of a text being collated.
struct CollationUnit {
  char32_t primary;
  bool upper;
  size_t size;
};

CollationUnit unit1251(std::string_view s) {
  const auto b = uint8_t(s[0]);
  return {kWeights.primary[b], kWeights.upper[b], 1};
}

CollationUnit unitUtf8(std::string_view s) {
  const auto b0 = uint8_t(s[0]);
  if (b0 < 0x80) return {kWeights.primary[b0], kWeights.upper[b0], 1};
  const Decoded d = decode(s);
  // A malformed byte is weighed alone (not with its ill-formed tail) so that
  // distinct byte strings never get the same weights.
  if (d.cp == kInvalid) return {kMalformedBase + b0, false, 1};
  const int b = byteFor(d.cp, kCp1251Reverse);
  if (b < 0) return {kOutsideBase + d.cp, false, d.size};
  return {kWeights.primary[size_t(b)], kWeights.upper[size_t(b)], d.size};
}

bool continuesAt(std::string_view s, size_t i) { return i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80; }

template <bool kUtf8, class Unit>
int collate(std::string_view a, std::string_view b, Unit unit) {
  a = clipBlanks(a);
  b = clipBlanks(b);
  // Neighbouring keys share long prefixes: identical bytes weigh alike, so
  // skip them. In UTF-8 the skip stops where both texts start a character,
  // since a lead byte's fate depends on the bytes after it.
  size_t same = 0;
  const size_t shorter = a.size() < b.size() ? a.size() : b.size();
  while (same < shorter && a[same] == b[same]) ++same;
  if constexpr (kUtf8) {
    while (same > 0 && (continuesAt(a, same) || continuesAt(b, same))) --same;
  }
  a.remove_prefix(same);
  b.remove_prefix(same);
  int byCase = 0;
  while (!a.empty() && !b.empty()) {
    const CollationUnit ua = unit(a);
    const CollationUnit ub = unit(b);
    if (ua.primary != ub.primary) return ua.primary < ub.primary ? -1 : 1;
    if (byCase == 0 && ua.upper != ub.upper) byCase = ua.upper ? 1 : -1;
    a.remove_prefix(ua.size);
    b.remove_prefix(ub.size);
  }
  if (!a.empty()) return 1;
  if (!b.empty()) return -1;
  return byCase;
}

}  // namespace

std::string_view clipBlanks(std::string_view s) {
  // Fields come padded with blanks to their width: eight at a time first.
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  for (uint64_t word; s.size() >= 8; s.remove_suffix(8)) {
    std::memcpy(&word, s.data() + s.size() - 8, 8);
    if (word != kBlanks) break;
  }
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view stripBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return clipBlanks(s);
}

std::string toCodePage(std::string_view utf8, CodePage page) {
  const Reverse& rev = reverse(page);
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const Decoded d = decode(utf8);
    const int b = d.cp == kInvalid ? -1 : byteFor(d.cp, rev);
    out += b < 0 ? '?' : char(b);
    utf8.remove_prefix(d.size);
  }
  return out;
}

std::string_view firstForeignChar(std::string_view utf8, CodePage page) {
  const Reverse& rev = reverse(page);
  while (!utf8.empty()) {
    const Decoded d = decode(utf8);
    if (d.cp == kInvalid || byteFor(d.cp, rev) < 0) return utf8.substr(0, d.size);
    utf8.remove_prefix(d.size);
  }
  return {};
}

namespace {

// The UTF-8 of each byte of a page's high half, made once: a list converts
// every text of every row it shows, and encoding each character anew, a
// byte appended at a time, was most of a cell's cost.
struct HighUtf8 {
  std::array<std::array<char, 3>, 128> bytes{};
  std::array<uint8_t, 128> size{};
};

HighUtf8 utf8Of(const HighHalf& high) {
  HighUtf8 out;
  for (size_t i = 0; i < high.size(); ++i) {
    std::string one;
    encode(high[i], one);  // a char16_t: three bytes at most
    std::memcpy(out.bytes[i].data(), one.data(), one.size());
    out.size[i] = uint8_t(one.size());
  }
  return out;
}

const HighUtf8& highUtf8(CodePage page) {
  static const HighUtf8 cp1251 = utf8Of(kCp1251), cp866 = utf8Of(kCp866), koi8r = utf8Of(kKoi8r);
  switch (page) {
    case CodePage::Cp866: return cp866;
    case CodePage::Koi8r: return koi8r;
    case CodePage::Cp1251: break;
  }
  return cp1251;
}

}  // namespace

std::string fromCodePage(std::string_view bytes, CodePage page) {
  std::string out;
  assignFromCodePage(out, bytes, page);
  return out;
}

void assignFromCodePage(std::string& out, std::string_view bytes, CodePage page) {
  const HighUtf8& high = highUtf8(page);
  // Converted into room on the stack and copied once at its exact size, so
  // that a short text stays inside the string itself: room for three bytes
  // a character put most of a list's cells on the heap. A long text is
  // converted in its string.
  char room[768];
  std::string& large = out;
  char* from = room;
  if (bytes.size() * 3 > sizeof room) {
    large.resize(bytes.size() * 3);
    from = large.data();
  }
  char* to = from;
  const char* in = bytes.data();
  const char* const end = in + bytes.size();
  while (in != end) {
    // Eight bytes of ASCII at a time, as they stand: the digits of numbers,
    // accounts and codes fill many of a list's cells.
    const char* stop = end - in >= 8 ? in + 8 : end;
    if (stop - in == 8) {
      uint64_t word;
      std::memcpy(&word, in, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        std::memcpy(to, in, 8);
        to += 8;
        in += 8;
        continue;
      }
    }
    for (; in != stop; ++in) {
      const auto b = uint8_t(*in);
      if (b < 0x80) {
        *to++ = char(b);
      } else {
        std::memcpy(to, high.bytes[b - 0x80u].data(), 3);
        to += high.size[b - 0x80u];
      }
    }
  }
  if (from == room) {
    out.assign(room, to);
    return;
  }
  large.resize(size_t(to - from));
}

size_t utf8Length(std::string_view utf8) {
  size_t n = 0;
  while (!utf8.empty()) {
    utf8.remove_prefix(uint8_t(utf8[0]) < 0x80 ? 1 : decode(utf8).size);
    ++n;
  }
  return n;
}

std::string_view utf8Left(std::string_view utf8, size_t chars) {
  // A character takes a byte at least: a text of no more bytes than that
  // is whole, as most of a list's cells are under their column's width.
  if (utf8.size() <= chars) return utf8;
  size_t end = 0;
  for (; chars > 0 && end < utf8.size(); --chars)
    end += uint8_t(utf8[end]) < 0x80 ? 1 : decode(utf8.substr(end)).size;
  return utf8.substr(0, end);
}

std::string_view utf8Mid(std::string_view utf8, size_t from, size_t chars) {
  return utf8Left(utf8.substr(utf8Left(utf8, from).size()), chars);
}

std::string utf8Padded(std::string_view utf8, size_t chars) {
  std::string out(utf8Left(utf8, chars));
  out.append(chars - utf8Length(out), ' ');
  return out;
}

std::string upperRu(std::string_view utf8) { return mapCase(utf8, upperOf); }
std::string lowerRu(std::string_view utf8) { return mapCase(utf8, lowerOf); }

int collateRu(std::string_view a, std::string_view b) { return collate<true>(a, b, unitUtf8); }
int collateRu1251(std::string_view a, std::string_view b) { return collate<false>(a, b, unit1251); }
