#include "core/amount_in_words.h"

#include "core/number_words.h"

namespace {

// "копейка" after 1, 21 … 91; "копейки" after 2–4, 22–24 …; "копеек" after
// the rest, the teens among them.
const char* kopeckEnding(int kopecks) {
  if (kopecks / 10 % 10 == 1) return "ек";
  return endingFor(kopecks % 10, "йка", "йки", "ек");
}

}  // namespace

void AmountInWords(Decimal& amount, std::string& out, size_t length, AmountWordsOptions options) {
  out.clear();
  if (amount.sign() <= 0 || amount >= Decimal(999'999'999'999LL)) return;
  amount = amount.withScale(2);

  const int64_t roubles = amount.toInt();
  const int kopecks = int(amount.units() % 100);
  std::string text;
  if (roubles < 1) {
    text = "Ноль рублей";
  } else {
    // An amount of whole thousands has no units words and ends in "рублей".
    NumberWords words = spellNumber(roubles);
    text = words.text + " рубл" + endingFor(words.unitsEnding, "ь", "я", "ей");
  }
  if (!(options.omitZeroKopecks && kopecks == 0)) {
    text += ' ';
    text += char('0' + kopecks / 10);
    text += char('0' + kopecks % 10);
    text += " копе";
    text += kopeckEnding(kopecks);
  }
  if (!options.noFinalPoint) text += '.';
  out = finishWords(text, length);
}
