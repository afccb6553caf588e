#pragma once
// Which counterparties a list or a register shows: the list's search string
// and the selection of each of the list's tabs.

#include <array>
#include <string>
#include <string_view>

#include "core/dict/clients.h"

// The search of the counterparty list: a text found, ignoring the case of
// Russian and Latin letters, anywhere in one of the counterparty's texts
// (taxpayer number, registration code, names, bank, accounts, BIKs,
// addresses, consignee, message, telephones, codes, e-mail, remark). The
// text is taken without its trailing blanks; an empty one finds everything.
class CounterpartySearch {
 public:
  explicit CounterpartySearch(std::string_view text = {});
  bool empty() const { return needle_.empty(); }
  bool matches(const ClientsRecord& c) const;

 private:
  std::string needle_;  // capitals, code page 1251
};

// The list's filter over this thread's Clients buffer.
bool FilterSClient(std::string_view text);

// Whether the counterparty in this thread's Clients buffer belongs to the
// selection of tab `par1` of the counterparty list (its whole-number value):
// 1 and 2 every counterparty with a full name, 3 those of group `par2`, 4 the
// own enterprises, 5 the work list, 6 the black list; any other tab none.
bool FilterClient(const ClientsRecord& c, int tab, Long group);
