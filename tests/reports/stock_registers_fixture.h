#pragma once
// The registers of the stock documents in a test: an own enterprise, two
// counterparties, documents stored as posting leaves them (their VAT
// buckets summed from their lines by the documents' own rules), and the
// rows of a laid-out register read back by the names of their cells.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "documents/rules/line_arithmetic.h"
#include "tests/directories/report_pages.h"
#include "tests/printing/printed_form_fixture.h"

// A line of a document: its rate, value without VAT, VAT and total.
struct TestLine {
  const char* rate;
  const char* without;
  const char* vat;
  const char* total;
};

class StockRegisterTest : public PrintedFormTest {
 protected:
  void SetUp() override {
    PrintedFormTest::SetUp();
    own = addClient("ООО Свое", [](ClientsRecord& c) {
      c.HOME = 1;
      c.INN = "7701000001";
      c.KPP = "770101001";
      c.ADRESS = "Москва, ул. Тверская, 1";
      c.PASPORT = "Свидетельство 77 № 000123";
    });
    buyer = addClient("ООО Покупатель", [](ClientsRecord& c) {
      c.INN = "7702000002";
      c.KPP = "770201001";
      c.ADRESS = "Тула, ул. Мира, 5";
    });
    seller = addClient("ЗАО Поставщик", [](ClientsRecord& c) { c.INN = "7703000003"; });
    addSetUp([&](SetUpRecord& s) { s.PAY = own; });
  }

  // A stock document as stored: `fill` sets its header, its buckets are
  // its lines' as SumNDS adds them; its SHE:NUMBER.
  Long addDocument(const std::function<void(ShetRecord&)>& fill, const std::vector<TestLine>& lines = {}) {
    Long number = 0;
    onThread([&] {
      auto& shet = Shet();
      ASSERT_EQ(shet.open(), Status::Ok);
      shet.clear();
      ShetRecord& s = shet.rec;
      s.NUMBER = ++documents;
      s.POTREB = buyer;
      s.PAY = own;
      s.SPISANO = 1;
      s.F_SALE = 1;
      s.F_SF = 1;
      fill(s);
      const Decimal given = s.S1;
      SumNDS(s, {}, 1);
      for (const TestLine& l : lines) {
        SpisokRecord line{};
        line.NDS = *Decimal::parse(l.rate);
        line.SUMMA_WO = *Decimal::parse(l.without);
        line.SUM_NDS = *Decimal::parse(l.vat);
        line.VSEGONDS = *Decimal::parse(l.total);
        SumNDS(s, line, 2);
      }
      if (lines.empty()) s.S1 = given;  // a header alone keeps the total it was given
      ASSERT_EQ(shet.file().add(), Status::Ok);
      number = s.NUMBER;
    });
    return number;
  }

  // The rows of laid-out pages: from each text of the cell named `anchor`
  // down to the next one, what the named cells print, by name (a wrapped
  // text's lines joined by blanks).
  using Row = std::map<std::string, std::string>;
  static std::vector<Row> rowsOf(const std::vector<report::Page>& pages, const report::ReportLayout& layout,
                                 const std::string& anchor) {
    std::vector<Row> rows;
    for (const report::Page& p : pages) {
      std::vector<report::Mil> tops;
      for (const report::Item* it : textsOf(p))
        if (layout.control(it->control).name == anchor) tops.push_back(it->box.y);
      std::sort(tops.begin(), tops.end());
      std::vector<Row> found(tops.size());
      for (const report::Item* it : textsOf(p)) {
        const std::string& name = layout.control(it->control).name;
        auto at = std::upper_bound(tops.begin(), tops.end(), it->box.y);
        if (name.empty() || at == tops.begin()) continue;
        std::string& text = found[size_t(at - tops.begin() - 1)][name];
        text += (text.empty() ? "" : " ") + it->text;
      }
      rows.insert(rows.end(), found.begin(), found.end());
    }
    return rows;
  }

  Long own = 0, buyer = 0, seller = 0;
  Long documents = 0;
};
