#include "printing/number_in_words.h"

#include <string_view>

#include "core/number_words.h"

namespace {

// The words of a whole number, as a feminine word follows them ("целая",
// "десятых"): "одна", "две" for the last "один", "два".
std::string feminine(int64_t n) {
  if (n == 0) return " ноль";
  const NumberWords w = spellNumber(n);
  std::string text = w.text;
  auto replaceLast = [&](std::string_view from, std::string_view to) {
    text.replace(text.size() - from.size(), from.size(), to);
  };
  if (w.unitsEnding == 1) replaceLast("один", "одна");
  if (w.unitsEnding == 2) replaceLast("два", "две");
  return text;
}

// "целая" after one, "целых" after any other count; the fraction's names alike.
const char* countedAs(int64_t n, const char* one, const char* other) {
  return n % 10 == 1 && n % 100 != 11 ? one : other;
}

}  // namespace

void NumberInWords(int64_t number, std::string& text, size_t length) {
  text.clear();
  if (number < 1 || number >= 999'999'999'999) return;
  text = finishWords(spellNumber(number).text, length);
}

std::string QuantityInWords(const Decimal& shown) {
  if (shown <= Decimal(0) || shown >= Decimal(999'999'999'999LL)) return {};
  const int64_t whole = shown.truncated(0).toInt();
  // The fraction's figures as shown, without the zeros that end it.
  std::string fraction = (shown - Decimal(whole)).toString();
  fraction.erase(0, fraction.find('.') == std::string::npos ? fraction.size() : fraction.find('.') + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (fraction.empty()) return finishWords(spellNumber(whole).text, std::string::npos);
  static const char* const kParts[][2] = {
      {"десятая", "десятых"}, {"сотая", "сотых"}, {"тысячная", "тысячных"}};
  const size_t places = std::min<size_t>(fraction.size(), 3);
  const int64_t part = std::stoll(fraction.substr(0, places));
  const std::string text = feminine(whole) + " " + countedAs(whole, "целая", "целых") + feminine(part) + " " +
                           countedAs(part, kParts[places - 1][0], kParts[places - 1][1]);
  return finishWords(text, std::string::npos);
}
