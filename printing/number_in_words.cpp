#include "printing/number_in_words.h"

#include "core/number_words.h"

void NumberInWords(int64_t number, std::string& text, size_t length) {
  text.clear();
  if (number < 1 || number >= 999'999'999'999) return;
  text = finishWords(spellNumber(number).text, length);
}
