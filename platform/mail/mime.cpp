#include "platform/mail/mime.h"

#include <algorithm>
#include <cstdio>

#include "platform/runtime/codepage.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789ABCDEF";

// Lines a header folds at (RFC 5322 asks for at most 78).
constexpr size_t kHeaderWidth = 74;
// Characters of text in one encoded word: its base64 stays under 60.
constexpr size_t kWordChars = 42;
// Characters of an RFC 2231 section's value.
constexpr size_t kSectionChars = 54;

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// RFC 2231's attribute-char: what a parameter value may hold unescaped.
bool plainInSection(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$&+-.^_`|~").find(char(c)) != std::string_view::npos;
}

// A name that may stand between quotation marks as it is.
bool plainQuoted(std::string_view s) {
  for (unsigned char c : s)
    if (c < 32 || c > 126 || c == '"' || c == '\\') return false;
  return true;
}

}  // namespace

std::string ToKoi8(std::string_view utf8) { return toCodePage(utf8, CodePage::Koi8r); }

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v =
        uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
  }
  if (size_t rest = bytes.size() - i) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (rest == 2 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Decode(std::string_view text) {
  text = stripBlanks(text);
  if (text.size() % 4) return {};
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pads = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pads;
      } else if (pads || (v[k] = base64Value(c)) < 0) {
        return {};
      }
    }
    uint32_t bits = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
    out += char(bits >> 16);
    if (pads < 2) out += char(bits >> 8 & 0xFF);
    if (pads < 1) out += char(bits & 0xFF);
  }
  return out;
}

std::string QuotedPrintableEncode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    if ((c >= 33 && c <= 60) || (c >= 62 && c <= 126)) {
      out += char(c);
    } else {
      out += '=';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::vector<std::string> quotedPrintableLines(std::string_view encoded) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : encoded) {
    line += c;
    const size_t n = line.size();
    // A soft break after more than 72 characters, never inside "=XY".
    if (n > 72 && line[n - 1] != '=' && line[n - 2] != '=') {
      lines.push_back(line + "=");
      line.clear();
    }
  }
  lines.push_back(line);
  return lines;
}

std::vector<std::string> base64Lines(std::string_view bytes) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < bytes.size(); i += 57) lines.push_back(Base64Encode(bytes.substr(i, 57)));
  return lines;
}

std::vector<std::string> headerFieldLines(std::string_view name, std::string_view text,
                                          std::string_view address) {
  std::vector<std::string> lines;
  std::string line(name);
  text = clipBlanks(text);
  address = stripBlanks(address);
  auto addAddress = [&](const char* before) {
    if (address.empty()) return;
    if (line.size() + address.size() > kHeaderWidth) {
      lines.push_back(line);
      line = "   <" + std::string(address) + ">";
    } else {
      line += before + std::string("<") + std::string(address) + ">";
    }
  };
  const std::string koi8 = ToKoi8(text);  // one byte a character
  // The first word stays beside the field's name (a field name alone on
  // its line makes readers take the fold's blank into the text), as long
  // as the line leaves room for it; each word after it on a line of its
  // own, beginning with a blank.
  size_t room = (kHeaderWidth - std::min(line.size() + 14, kHeaderWidth)) * 3 / 4;
  for (size_t start = 0; start < koi8.size();) {
    size_t n = std::min({room ? room : kWordChars, kWordChars, koi8.size() - start});
    // A word ends after a blank where it can: readers that keep the blank
    // between two words of a name then show one more blank, not a word cut
    // in two.
    if (start + n < koi8.size()) {
      size_t blank = koi8.rfind(' ', start + n - 1);
      if (blank != std::string::npos && blank >= start + n / 2) n = blank + 1 - start;
    }
    if (start) {
      lines.push_back(line);
      line.clear();
    }
    line += " =?koi8-r?B?" + Base64Encode(std::string_view(koi8).substr(start, n)) + "?=";
    start += n;
    room = kWordChars;
  }
  addAddress(koi8.empty() ? "" : " ");
  lines.push_back(line);
  return lines;
}

std::string dateLine(std::time_t when) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  localtime_r(&when, &t);
  long offset = t.tm_gmtoff / 60;  // minutes east of UTC
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "DATE: %s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[t.tm_wday],
                t.tm_mday, kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, sign,
                offset / 60, offset % 60);
  return buffer;
}

std::vector<std::string> fileNameParameter(std::string_view parameter, std::string_view name) {
  const std::string koi8 = ToKoi8(name);
  if (plainQuoted(koi8) && koi8.size() <= kSectionChars)
    return {" " + std::string(parameter) + "=\"" + koi8 + "\""};
  std::string encoded;
  for (unsigned char c : koi8) {
    if (plainInSection(c)) {
      encoded += char(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  std::vector<std::string> lines;
  for (size_t start = 0, section = 0; start < encoded.size(); ++section) {
    size_t n = std::min(kSectionChars, encoded.size() - start);
    // A section never ends inside "%XY".
    if (start + n < encoded.size()) {
      if (encoded[start + n - 1] == '%') n -= 1;
      else if (encoded[start + n - 2] == '%') n -= 2;
    }
    std::string line = " " + std::string(parameter) + "*" + std::to_string(section) + "*=";
    if (section == 0) line += "koi8-r''";
    line += encoded.substr(start, n);
    start += n;
    if (start < encoded.size()) line += ";";
    lines.push_back(line);
  }
  return lines;
}
