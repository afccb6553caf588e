#include "core/requisites_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/tables.h"
#include "platform/runtime/codepage.h"

// Several messages write "р/c" and "к/c" with a Latin "c": they are the
// program's own texts, kept byte for byte.

namespace {

bool allDigits(std::string_view s) {
  // Without stopping at the first other character: the texts are short, and
  // a loop without a branch a character costs a list's marks less.
  bool digits = true;
  for (char c : s) digits &= uint8_t(c - '0') <= 9;
  return digits;
}

// A BIK of a settlement centre of the Bank of Russia ends in 000, 001 or 002;
// a blank BIK counts as one.
bool settlementCentre(std::string_view bik) {
  if (bik.empty()) return true;
  return bik.size() == 9 && bik[6] == '0' && bik[7] == '0' && bik[8] >= '0' && bik[8] <= '2';
}

// The 23 digits weighted 7, 1, 3, 7, 1, 3 … sum to a multiple of 10; an
// account or BIK that is not all digits, or a BIK too short to give the
// three digits, never passes.
bool accountKeyValid(std::string_view bik, std::string_view account, bool correspondent) {
  if (bik.size() < 9 || !allDigits(bik.substr(0, 9))) return false;
  // "0" and the 5th and 6th digits of the BIK for a correspondent account or
  // a settlement centre's account, else the BIK's 7th to 9th digits.
  const bool central = correspondent || settlementCentre(bik.substr(0, 9));
  const char prefix[] = {central ? '0' : bik[6], central ? bik[4] : bik[7], central ? bik[5] : bik[8]};
  // The three digits of the prefix take one round of the weights, the
  // account's digits the rounds after it: a list marks two accounts a row.
  auto round = [](const char* d) { return (d[0] - '0') * 7 + (d[1] - '0') + (d[2] - '0') * 3; };
  int sum = round(prefix);
  // The account's digits checked as they are summed: one pass over it.
  bool digits = true;
  size_t i = 0;
  for (; i + 3 <= account.size(); i += 3) {
    const char* d = account.data() + i;
    digits &= (uint8_t(d[0] - '0') <= 9) & (uint8_t(d[1] - '0') <= 9) & (uint8_t(d[2] - '0') <= 9);
    sum += round(d);
  }
  for (size_t k = i; k < account.size(); ++k) digits &= uint8_t(account[k] - '0') <= 9;
  if (i < account.size()) sum += (account[i] - '0') * 7;
  if (i + 1 < account.size()) sum += account[i + 1] - '0';
  return digits && sum % 10 == 0;
}

// (Σ digit × weight) mod 11 mod 10 of the first weights.size() digits.
int checkDigit(std::string_view digits, std::initializer_list<int> weights) {
  int sum = 0, i = 0;
  for (int w : weights) sum += (digits[size_t(i++)] - '0') * w;
  return sum % 11 % 10;
}

std::string join(const char* first, const char* second, FaultSeparator separator) {
  return std::string(first) + (separator == FaultSeparator::LineBreak ? "\r\n" : " ") + second;
}

std::string formFault(std::string_view rs, std::string_view ks, std::string_view bik,
                      FaultSeparator separator) {
  if (!rs.empty() && !allDigits(rs)) return "р/c должен состоять из цифр";
  if (!ks.empty() && !allDigits(ks)) return "к/c должен состоять из цифр";
  if (!rs.empty() && rs.size() != 20) return "р/с должен быть 20-значным";
  if (!ks.empty() && ks.size() != 20) return "к/с должен быть 20-значным";
  if (!bik.empty() && !allDigits(bik)) return "БИК должен состоять из цифр";
  if (!bik.empty() && bik.size() != 9) return "БИК должен быть 9-значным";
  if (rs.empty() && !ks.empty()) return "Есть к/c - нет р/c";
  if ((!rs.empty() || !ks.empty()) && bik.empty())
    return join("Есть счета (р/c или к/c)", "- нет БИК", separator);
  if (!bik.empty() && rs.empty()) return "Есть БИК - нет р/c счета";
  if (settlementCentre(bik) && !ks.empty()) return "Для РКЦ указан корр. счет";
  if (!settlementCentre(bik) && ks.empty()) return "Есть БИК - нет к/c счета";
  return {};
}

std::string bankFault(std::string_view bik, FaultSeparator separator,
                      const BankDirectoryLookup& bankDirectory) {
  if (bik.empty() || !bankDirectory) return {};
  switch (bankDirectory(bik)) {
    case BankStanding::Unknown: return join("Неизвестный банк", "(см. справочник БИК)", separator);
    case BankStanding::Revoked: return join("У банка отозвана лицензия !", "(см. справочник БИК)", separator);
    case BankStanding::NoDirectory:
    case BankStanding::Known: break;
  }
  return {};
}

// When both keys are wrong, the correspondent account's fault is the one told.
std::string keyFault(std::string_view rs, std::string_view ks, std::string_view bik,
                     FaultSeparator separator) {
  std::string fault;
  if (!bik.empty() && !rs.empty() && !accountKeyValid(bik, rs, false))
    fault = join("Ошибка контрольной суммы", "в расчетном счете", separator);
  if (!bik.empty() && !ks.empty() && !accountKeyValid(bik, ks, true))
    fault = join("Ошибка контрольной суммы", "в корреспонденском счете", separator);
  return fault;
}

// A foreign taxpayer's number is "F" followed by 10 or 12 digits.
std::string_view innFault(std::string_view inn, bool individual) {
  if (inn.empty()) return {};
  const size_t length = utf8Length(inn);
  if (length < 10 || length > 13) return "Ошибка в длине ИНН";
  const bool foreign = length == 11 || length == 13;
  if (foreign && inn.front() != 'F') return "Ошибка в длине ИНН";
  std::string_view digits = foreign ? inn.substr(1) : inn;
  if (!allDigits(digits)) return "ИНН должен быть цифровым";
  if (individual && digits.size() == 10) return "ИНН не соответствует физическому лицу";
  if (!individual && digits.size() == 12) return "ИНН не соответствует юридическому лицу";
  auto digit = [&](size_t i) { return digits[i] - '0'; };
  if (digits.size() == 10) {
    if (checkDigit(digits, {2, 4, 10, 3, 5, 9, 4, 6, 8}) != digit(9))
      return "Ошибка в 10-ом разряде ИНН организации";
  } else {
    if (checkDigit(digits, {7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) != digit(10))
      return "Ошибка в 11-ом разряде ИНН физического лица";
    if (checkDigit(digits, {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) != digit(11))
      return "Ошибка в 12-ом разряде ИНН физического лица";
  }
  return {};
}

// The bank of a BIK in this thread's BIKCode; the buffer is left as the
// fetch left it.
BankStanding threadBankDirectory(std::string_view bik) {
  auto& banks = BIKCode();
  if (banks.useFile() != Status::Ok || banks.file().records() == 0) return BankStanding::NoDirectory;
  banks.clear();
  banks.rec.NEWNUM = bik;
  if (banks.fetch(BIK::BY_BIK) != Status::Ok) return BankStanding::Unknown;
  // The directory's kind code 100 marks a bank whose licence was revoked.
  return banks.rec.PZN == 100 ? BankStanding::Revoked : BankStanding::Known;
}

std::string_view kppFault(std::string_view kpp) {
  if (!kpp.empty() && kpp != "0" && utf8Length(kpp) != 9) return "Ошибка в длине КПП";
  return {};
}

// Whether no byte of `s` is above ASCII, eight bytes at a time.
bool ascii(std::string_view s) {
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    high |= word;
  }
  for (; i < s.size(); ++i) high |= uint8_t(s[i]);
  return (high & 0x8080808080808080ULL) == 0;
}

// A field's text as str() gives it, without the copy where the bytes are
// ASCII alone (the same in 1251 and UTF-8): the list marks every row it
// shows by five of them.
class Utf8Field {
 public:
  template <int N>
  explicit Utf8Field(const Text<N>& field) : text_(clipBlanks(field.bytes())) {
    if (!ascii(text_)) {
      converted_ = fromCp1251(text_);
      text_ = converted_;
    }
  }
  Utf8Field(const Utf8Field&) = delete;
  Utf8Field& operator=(const Utf8Field&) = delete;
  std::string_view text() const { return text_; }
  // Its characters: its bytes unless it was converted.
  size_t length() const { return converted_.empty() ? text_.size() : utf8Length(text_); }

 private:
  std::string converted_;
  std::string_view text_;
};

}  // namespace

std::string FindRequisitesFault(const ClientsRecord& party, FaultSeparator separator,
                                const BankDirectoryLookup& bankDirectory) {
  const std::string rs = party.COUNT1.str(), ks = party.COUNT2.str(), bik = party.BIK1.str(),
                    inn = party.INN.str(), kpp = party.KPP.str();
  if (std::string fault = formFault(rs, ks, bik, separator); !fault.empty()) return fault;
  if (std::string fault = bankFault(bik, separator, bankDirectory); !fault.empty()) return fault;
  if (std::string fault = keyFault(rs, ks, bik, separator); !fault.empty()) return fault;
  if (std::string_view fault = innFault(inn, party.FIZIK != 0); !fault.empty()) return std::string(fault);
  return std::string(kppFault(kpp));
}

void CheckRequisites(Byte& error, std::string& text, size_t length, Byte separatorStyle, Byte partyKind) {
  error = 0;
  text.clear();
  if (partyKind != 1 && partyKind != 2) return;
  const ClientsRecord& party = partyKind == 1 ? Clients2().rec : Clients().rec;
  const std::string fault = FindRequisitesFault(
      party, separatorStyle == 1 ? FaultSeparator::LineBreak : FaultSeparator::Blank, threadBankDirectory);
  if (fault.empty()) return;
  error = 1;
  text = utf8Left(fault, length);
}

RequisiteMarks MarkRequisites(const ClientsRecord& party) {
  auto work = [](std::string_view text) { return utf8Left(stripBlanks(text), 20); };
  const Utf8Field bik(party.BIK1), settlement(party.COUNT1), correspondent(party.COUNT2), inn(party.INN),
      kpp(party.KPP);
  auto account = [&](const Utf8Field& number, bool isCorrespondent) {
    if (number.text().empty()) return false;
    if (number.length() != 20) return true;
    return !bik.text().empty() && !accountKeyValid(bik.text(), number.text(), isCorrespondent);
  };
  RequisiteMarks m;
  m.settlement = account(settlement, false);
  m.correspondent = account(correspondent, true);
  m.inn = !innFault(work(inn.text()), party.FIZIK != 0).empty();
  m.kpp = !kppFault(work(kpp.text())).empty();
  return m;
}
