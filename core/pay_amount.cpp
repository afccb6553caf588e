/*
 * Rounds an amount to kopecks, splits its text into sign, roubles and kopecks, and joins them as
 * the code asks.
 */
#include "core/pay_amount.h"

namespace {

// "7654321" → "7,654,321".
std::string grouped(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits remains: for 7654321 before the 6 and
    // before the 3.
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string FormatPayAmount(const Decimal& amount, int code) {
  const Decimal kopeckAmount = amount.withScale(2);
  const std::string text = kopeckAmount.abs().toString();  // "7654321.09"
  // The sign is kept apart, as grouping "-123456" would give "-,123,456". It is taken after
  // rounding, so -0.004 shows no minus.
  const std::string sign = kopeckAmount.sign() < 0 ? "-" : "";
  // Scale 2 guarantees that the last three characters are the point and two kopeck digits.
  const std::string r = text.substr(0, text.size() - 3);
  const std::string k = text.substr(text.size() - 2);
  const std::string g = grouped(r);

  switch (code) {
    case 1: return sign + g;
    case 2: return sign + r;
    case 3: return sign + g + "=";
    case 4: return sign + r + (k == "00" ? "=" : "-" + k);
    case 5: return sign + g + "." + k;
    case 6: return sign + r + "." + k;
    case 7: return sign + g + "." + k + "=";
    case 8: return sign + r + "." + k + "=";
    case 9: return sign + g + "=" + k;
    case 10: return sign + r + "=" + k;
    case 11: return sign + g + " " + k;
    case 12: return sign + r + " " + k;
    case 13: return sign + g + "-" + k;
    case 15: return sign + r + "-" + k + "=";
    case 16: return sign + r + "," + k;
    case 17: return sign + r + "," + k + "=";
    case 18: return sign + r + "," + k + " =";
    default: return sign + r + "-" + k;  // 14 and any unknown code
  }
}
