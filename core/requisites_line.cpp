/*
 * Builds a party's requisites as one text from the name and optional pieces, each bringing its own
 * label and punctuation and vanishing whole when its value is empty. The two layout functions only
 * choose and order the pieces, so the result depends on nothing but the record and the layout
 * number. The overloads without a record pass the calling thread's Clients or Clients2 buffer,
 * which must already hold the wanted party.
 */
#include "core/requisites_line.h"

#include "core/tables.h"

namespace {

// A part of the line that is written only when its value is filled.
std::string part(const std::string& before, const std::string& value, const std::string& after = {}) {
  return value.empty() ? std::string() : before + value + after;
}

std::string innThen(const ClientsRecord& p, const char* after) { return part("ИНН ", p.INN.str(), after); }

// ", банк: … , БИК: …, р/c: …, к/c: …" only when both the bank's name and its
// BIK are there: the accounts mean nothing without them.
std::string bankPart(const ClientsRecord& p) {
  if (p.BANK.isBlank() || p.BIK1.isBlank()) return {};
  // The accounts do not go through part(): once the bank is known, an empty account still prints
  // its label.
  return ", банк: " + p.BANK.str() + ", БИК: " + p.BIK1.str() + ", р/c: " + p.COUNT1.str() +
         ", к/c: " + p.COUNT2.str();
}

std::string fullRequisites(const ClientsRecord& p) {
  return p.PAY.str() + part(", ИНН ", p.INN.str()) + part(", КПП ", p.KPP.str()) + bankPart(p);
}

}  // namespace

std::string ClientRequisitesLine(const ClientsRecord& p, Byte layout) {
  switch (layout) {
    case 2: return innThen(p, " ") + p.PAY.str();
    case 3: return innThen(p, "\r\n") + p.PAY.str();
    case 4: return p.PAY.str() + part(" ИНН ", p.INN.str());
    case 5: return innThen(p, " ") + p.PAY.str() + part(", ", p.ADRESS.str());
    case 6: {
      std::string codes = innThen(p, " ") + part("КПП ", p.KPP.str(), " ");
      // The line break needs at least one code before it: with both INN and KPP empty the text
      // starts at the name, not with an empty line.
      return codes + (codes.empty() ? "" : "\r\n") + p.PAY.str();
    }
    case 7: return fullRequisites(p) + part(", ", p.ADRESS.str());
    case 8:
      return innThen(p, " ") + p.PAY.str() + part(", тел.: ", p.PHONE_1.str()) +
             part(", факс: ", p.PHONE_2.str());
    default: return p.PAY.str();
  }
}

// Layout 4 here is the counterparty's layout 5, and 6 here is the counterparty's 7 without the
// address, so a number must not be carried over from one function to the other.
std::string Client2RequisitesLine(const ClientsRecord& p, Byte layout) {
  switch (layout) {
    case 2: return innThen(p, " ") + p.PAY.str();
    case 3: return innThen(p, "\r\n") + p.PAY.str();
    case 4: return innThen(p, " ") + p.PAY.str() + part(", ", p.ADRESS.str());
    case 5: return innThen(p, " ") + part("КПП ", p.KPP.str(), " ") + p.PAY.str();
    case 6: return fullRequisites(p);
    default: return p.PAY.str();
  }
}

std::string ClientRequisitesLine(Byte layout) { return ClientRequisitesLine(Clients().rec, layout); }

std::string Client2RequisitesLine(Byte layout) { return Client2RequisitesLine(Clients2().rec, layout); }
