#pragma once
// Texts in code page 1251 that put the Russian order to the test: every
// byte alone, pairs of the bytes where the order is delicate (blank,
// controls, punctuation, digits, both cases of Latin and Cyrillic letters,
// е ё ж, the other Cyrillic letters, the no-break space, 1251's unassigned
// 0x98), blanks inside and at the end, prefixes, and longer texts of those
// bytes drawn from a fixed seed.

#include <random>
#include <string>
#include <vector>

inline std::vector<std::string> orderTestTexts(size_t drawn) {
  const std::string delicate =
      " \x01\x1f!-.09AZ_az~"
      "\x7f\x80\x90\x98\xa0\xa5\xa8\xaa\xb2\xb3\xb4\xb5\xb8\xba\xc0\xc5\xc6\xdf\xe0\xe5\xe6\xff";
  std::vector<std::string> texts = {"", std::string(1, '\0')};
  for (int b = 1; b < 256; ++b) texts.emplace_back(1, char(b));
  for (char a : delicate)
    for (char b : delicate) texts.push_back(std::string{a, b});
  std::mt19937 random(1251);
  std::uniform_int_distribution<size_t> pick(0, delicate.size() - 1), length(1, 7);
  for (size_t i = 0; i < drawn; ++i) {
    std::string t;
    for (size_t n = length(random); n > 0; --n) t += delicate[pick(random)];
    texts.push_back(t);
    if (i % 5 == 0) texts.push_back(t + "   ");                                  // its blank padding
    if (i % 7 == 0 && t.size() > 1) texts.push_back(t.substr(0, t.size() / 2));  // a prefix
  }
  return texts;
}
