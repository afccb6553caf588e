// The VAT a payment of a stock document carries, read from the document's
// lines: all of it for the whole, its share to the kopeck for a part, the
// rates' parts adding up to it, and a rate only where the document has one.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "documents/rules/payment_vat.h"
#include "tests/documents/rules/posting_fixture.h"

namespace {

Decimal dec(const char* text) { return *Decimal::parse(text); }

struct Line {
  const char *rate, *sum, *vat;
};

// An issue of 20 186.25 with 3 501.50 of VAT at 20 % and 22 %.
const std::vector<Line> kTwoRates = {{"20", "10148.70", "1691.45"}, {"22", "10037.55", "1810.05"}};
// An issue of 21 186.25 with 3 640.14 of VAT at 22 % on two lines, and a
// line without VAT.
const std::vector<Line> kOneRate = {
    {"22", "10000.00", "1803.28"}, {"22", "10186.25", "1836.86"}, {"0", "1000.00", "0"}};

struct Case {
  const char* what;
  const std::vector<Line>* lines;
  const char* total;
  const char* amount;
  const char* vat;
  std::map<std::string, std::string> parts;  // rate: VAT
};

class PartPayments : public PostingTest {
 protected:
  Long documentOf(const std::vector<Line>& lines, const char* total) {
    ShetRecord d;
    d.S1 = dec(total);
    const Long doc = addDocument(1, d);
    for (const Line& l : lines) {
      SpisokRecord r;
      r.NUMBER = doc;
      r.NDS = dec(l.rate);
      r.VSEGONDS = dec(l.sum);
      r.SUM_NDS = dec(l.vat);
      add(Spisok(), r);
    }
    return doc;
  }
};

TEST_F(PartPayments, FollowsTheShareOfTheDocumentItPays) {
  const Case cases[] = {
      {"two rates, the whole",
       &kTwoRates,
       "20186.25",
       "20186.25",
       "3501.50",
       {{"20", "1691.45"}, {"22", "1810.05"}}},
      // 837.9218… and 896.6747…: the kopeck the truncated parts leave goes
      // to the larger remainder, and the parts make the whole share.
      {"two rates, a part",
       &kTwoRates,
       "20186.25",
       "10000.00",
       "1734.60",
       {{"20", "837.92"}, {"22", "896.68"}}},
      {"two rates, one kopeck", &kTwoRates, "20186.25", "0.01", "0", {}},
      {"two rates, more than the document",
       &kTwoRates,
       "20186.25",
       "25000.00",
       "3501.50",
       {{"20", "1691.45"}, {"22", "1810.05"}}},
      {"two rates, nothing", &kTwoRates, "20186.25", "0", "0", {}},
      {"one rate, the whole", &kOneRate, "21186.25", "21186.25", "3640.14", {{"22", "3640.14"}}},
      {"one rate, a part", &kOneRate, "21186.25", "10000.00", "1718.16", {{"22", "1718.16"}}},
      {"one rate, one kopeck", &kOneRate, "21186.25", "0.01", "0", {}},
      {"one rate, more than the document", &kOneRate, "21186.25", "21186.26", "3640.14", {{"22", "3640.14"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DocumentVat document = ReadDocumentVat(documentOf(*c.lines, c.total)).value();
    const PaymentVat p = VatOfPayment(document, dec(c.total), dec(c.amount));
    EXPECT_EQ(p.vat, dec(c.vat));
    std::map<std::string, std::string> parts;
    Decimal sum = 0;
    for (const auto& [rate, vat] : p.byRate) {
      parts[rate.rounded(0).toString()] = vat.toString();
      sum += vat;
    }
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(sum, p.vat);
    // A rate to print only where all the VAT is at one.
    EXPECT_EQ(p.rate, c.lines == &kOneRate ? std::optional<Decimal>(22) : std::nullopt);
  }
}

}  // namespace
