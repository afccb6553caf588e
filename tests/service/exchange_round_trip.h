#pragma once
// The directories sent out and read back whole: goods and counterparties
// whose texts catch a format that loses or changes a character (leading
// blanks, a tab, every character of code page 1251, quotes, a field filled
// to its last character), exported from one database and imported into a
// fresh one through the program's own code, and every field that the
// format's columns carry compared.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/codepage.h"
#include "tests/service/exchange_fixture.h"
#include "tests/support/pg_server.h"
#include "tests/support/scratch_folder.h"

class RoundTripTest : public ExchangeTest {
 protected:
  // Each text is put into every text field of some record: record i's field
  // k takes text (i + k) mod n, so that every field meets every text and
  // two fields of a record differ. A field takes what it can hold: the
  // first characters up to its width.
  static std::vector<std::string> texts() {
    auto bytes = [](int from, int to) {
      std::string b;
      for (int c = from; c <= to; ++c) b += char(c);
      return fromCp1251(b);
    };
    std::string filled;  // no blank anywhere: each field filled to its last character
    for (int i = 0; i < 250; ++i) filled += fromCp1251(std::string(1, char(0xC0 + (i * 7) % 64)));
    return {
        "   Гвозди, три пробела впереди",
        " Один пробел впереди",
        "Гвозди\tоцинкованные",
        "\tТабуляция по краям\t",
        "\"ООО «Рога и копыта»\" 'Ёлки' „палки“ №1",
        "'Апостроф впереди",
        "Пробелы  внутри   текста",
        "=СУММ(A1:A2)",
        "00123",  // a text, not a number
        "01.02.2024",
        // The control characters, a tab, a line feed and a carriage return
        // among them, and DEL.
        bytes(0x01, 0x1F) + "\x7F",
        bytes(0x80, 0x9F),  // Ђ Ѓ ‚ ѓ … € ‰ Љ, 0x98 too
        bytes(0xA0, 0xBF),  // a no-break space first, Ё, №, «, »
        bytes(0xC0, 0xDF),
        bytes(0xE0, 0xFF),
        filled,
    };
  }

  // A field's value as a failure shows it: a text between « » with control
  // characters spelled out.
  static std::string shownText(const std::string& utf8) {
    std::string s = "«";
    for (unsigned char c : utf8) {
      if (c < 0x20) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        s += hex;
      } else {
        s += char(c);
      }
    }
    return s + "»";
  }
  template <int N>
  static std::string asShown(const Text<N>& t) {
    return shownText(t.str());
  }
  static std::string asShown(const Decimal& d) { return d.toString(); }
  static std::string asShown(long n) { return std::to_string(n); }

  // The first `n` characters of a field, as a narrower column carries it.
  template <int N>
  static std::string first(const Text<N>& t, size_t n) {
    std::string b(t.bytes().substr(0, n));
    return shownText(fromCp1251(clipBlanks(b)));
  }

  using Shown = std::map<std::string, std::string>;

  // Goods and counterparties, one of each per text, with the units,
  // categories, kinds, makers, warranty periods, counterparty kinds and
  // persons their texts name; numbers and flags vary by record.
  void fillDirectories() {
    const std::vector<std::string> t = texts();
    const size_t n = t.size();
    auto text = [&](size_t record, size_t field) { return t[(record + field) % n]; };
    std::map<std::string, Long> units, categories, kinds, makers, warranties, clientKinds, persons;
    auto once = [](std::map<std::string, Long>& made, const std::string& name,
                   const std::function<Long()>& add) {
      auto [at, added] = made.emplace(name, 0);
      if (added) at->second = add();
      return at->second;
    };
    for (size_t i = 0; i < n; ++i) {
      const Long unit = once(units, text(i, 3), [&] { return addUnit(text(i, 3).c_str(), "ед"); });
      const Long category = once(categories, text(i, 4), [&] {
        return add<ScladRecord>(Sclad, [&](ScladRecord& r) { r.NAME = text(i, 4); }).NUMBER;
      });
      const Long kind = once(kinds, text(i, 5), [&] {
        return add<TVidRecord>(TVid, [&](TVidRecord& r) { r.NAME = text(i, 5); }).NUMBER;
      });
      const Long maker = once(makers, text(i, 6), [&] {
        return add<MadeRecord>(Made, [&](MadeRecord& r) { r.NAME = text(i, 6); }).NUMBER;
      });
      const Long warranty = once(warranties, text(i, 7), [&] { return addWarranty(text(i, 7).c_str()); });
      const int odd = int(i % 2);
      addGoods([&](TovarRecord& g) {
        g.NAME = text(i, 0);
        g.ED = unit;
        g.SCLAD = category;
        g.TVID = kind;
        g.MADE = maker;
        g.GARANT = warranty;
        g.LABEL = text(i, 8);
        g.TD = text(i, 9);
        g.COUNTRY = text(i, 10);
        g.ARTICUL = text(i, 11);
        g.REMARK = text(i, 12);
        g.VALUTA = 2;
        g.PRICE = dec("1234.5678") + Decimal(long(i));
        g.NDS = odd ? dec("10") : dec("20");
        g.BRUTTO = dec("1.25");
        g.NETTO = dec("0.125") * Decimal(long(i + 1));
        g.USLUGA = Byte(odd);
        g.MARK = Byte(1 - odd);
        g.NGPRICE = Long(i + 3);
        g.FN = Byte(1 + odd);
        if (g.FN == 1) g.NAZENKA = dec("12.345678");
        else g.SNAZENK = dec("15.5");
        g.FS = Byte(2 - odd);
        if (g.FS == 1) g.SCIDKA = dec("2.125");
        else g.SSCIDKA = dec("3.25");
      });
      const Long clientKind = once(clientKinds, text(i, 1), [&] { return addKind(text(i, 1).c_str()); });
      const Long boss = once(persons, text(i, 2), [&] { return addPerson(text(i, 2).c_str()); });
      const Long accountant = once(persons, text(i, 4), [&] { return addPerson(text(i, 4).c_str()); });
      addClient(text(i, 0).c_str(), [&](ClientsRecord& c) {
        size_t k = 1;
        c.NAME = text(i, k++);
        for (auto* field : {&c.INN, &c.KPP, &c.COUNT1, &c.COUNT2}) *field = text(i, k++);
        for (auto* field : {&c.BIK1, &c.BIK2}) *field = text(i, k++);
        for (auto* field : {&c.BANK, &c.ADRESS, &c.FADRESS, &c.GRUZ, &c.PASPORT, &c.REMARK})
          *field = text(i, k++);
        c.MESSAGEX = text(i, k++);
        for (auto* field : {&c.PHONE_1, &c.PHONE_2, &c.EMAIL_1, &c.OKONH, &c.OKPO, &c.L2})
          *field = text(i, k++);
        c.CVID = clientKind;
        c.L0 = boss;
        c.L1 = accountant;
        c.BLACKLIS = Byte(odd);
        c.HOME = Byte(1 - odd);
        c.NOSTAMP = Byte(odd);
        c.NO2SEAL = Byte(1 - odd);
        // Twelve characters of a taxpayer number make a natural person.
        c.FIZIK = toCp1251(c.INN.str()).size() > 11 ? 1 : Byte(odd);
        c.PROCENT = dec("-3.5") + Decimal(long(i));
      });
    }
    warranties_.clear();
    persons_.clear();
    for (const auto& [name, number] : warranties) warranties_.push_back(name);
    for (const auto& [name, number] : persons) persons_.push_back(name);
  }

  // The warranty periods and persons of the filled database made again in
  // the current one: a row names them, and the import only matches them.
  void makeMatchedNames() {
    for (const std::string& name : warranties_) addWarranty(name.c_str());
    for (const std::string& name : persons_) addPerson(name.c_str());
  }

  // The goods or the counterparties of the current database in the order
  // of their names (as an export writes them) or of their numbers (as an
  // import added them), each field that `format` carries as it is shown.
  enum class Order { Names, Numbers };
  std::vector<Shown> carried(ExchangeKind kind, ExchangeFormat format, Order order) {
    std::vector<Shown> out;
    onThread([&] {
      ExchangeTablesOpen tables;
      auto name = [](auto& table, int key, Long number) {
        table.clear();
        table.rec.NUMBER = number;
        return table.tryFetch(key) == Status::Ok ? asShown(table.rec.NAME) : std::string("-");
      };
      const bool dbf = format == ExchangeFormat::Dbf;
      const bool goods = kind == ExchangeKind::Goods;
      TableAccessBase& table = goods ? static_cast<TableAccessBase&>(Tovar()) : Clients();
      table.clear();
      TableFile& file = table.file();
      const bool byName = order == Order::Names;
      file.setOrder(goods ? int(byName ? TOV::BY_NAME : TOV::BY_NUMBER)
                          : int(byName ? CLI::BY_NAME : CLI::BY_NUMBER));
      while (file.next() == Status::Ok) {
        Shown s;
        if (kind == ExchangeKind::Goods) {
          const TovarRecord g = Tovar().rec;
          s["NAME"] = asShown(g.NAME);
          Ediniza().clear();
          Ediniza().rec.NUMBER = g.ED;
          s["ED"] = Ediniza().tryFetch(EDI::BY_NUMBER) == Status::Ok ? asShown(Ediniza().rec.FULLNAME) : "-";
          s["SCLAD"] = name(Sclad(), SCL::BY_NUMBER, g.SCLAD);
          s["TVID"] = name(TVid(), TVI::BY_NUMBER, g.TVID);
          s["MADE"] = name(Made(), MAD::BY_NUMBER, g.MADE);
          s["GARANT"] = name(Garant(), GAR::BY_NUMBER, g.GARANT);
          s["LABEL"] = asShown(g.LABEL);
          s["TD"] = asShown(g.TD);
          s["COUNTRY"] = asShown(g.COUNTRY);
          s["ARTICUL"] = asShown(g.ARTICUL);
          s["REMARK"] = asShown(g.REMARK);
          s["VALUTA"] = asShown(long(g.VALUTA));
          s["PRICE"] = asShown(Decimal(g.PRICE));
          s["PRICE_UE"] = asShown(Decimal(g.PRICE_UE));
          s["NDS"] = asShown(Decimal(g.NDS));
          s["BRUTTO"] = asShown(Decimal(g.BRUTTO));
          s["NETTO"] = asShown(Decimal(g.NETTO));
          s["USLUGA"] = asShown(long(g.USLUGA));
          s["MARK"] = asShown(long(g.MARK));
          s["NGPRICE"] = asShown(long(g.NGPRICE));
          s["FN"] = asShown(long(g.FN));
          s["NAZENKA"] = asShown(Decimal(g.NAZENKA));
          s["SNAZENK"] = asShown(Decimal(g.SNAZENK));
          s["FS"] = asShown(long(g.FS));
          s["SCIDKA"] = asShown(Decimal(g.SCIDKA));
          s["SSCIDKA"] = asShown(Decimal(g.SSCIDKA));
        } else {
          const ClientsRecord c = Clients().rec;
          // A dBase file's name, taxpayer number and message are narrower
          // than their fields.
          s["PAY"] = dbf ? first(c.PAY, 200) : asShown(c.PAY);
          s["NAME"] = asShown(c.NAME);
          s["INN"] = dbf ? first(c.INN, 20) : asShown(c.INN);
          s["MESSAGEX"] = dbf ? first(c.MESSAGEX, 40) : asShown(c.MESSAGEX);
          const std::pair<const char*, std::string> texts[] = {{"KPP", asShown(c.KPP)},
                                                               {"BANK", asShown(c.BANK)},
                                                               {"COUNT1", asShown(c.COUNT1)},
                                                               {"COUNT2", asShown(c.COUNT2)},
                                                               {"BIK1", asShown(c.BIK1)},
                                                               {"BIK2", asShown(c.BIK2)},
                                                               {"ADRESS", asShown(c.ADRESS)},
                                                               {"FADRESS", asShown(c.FADRESS)},
                                                               {"GRUZ", asShown(c.GRUZ)},
                                                               {"PASPORT", asShown(c.PASPORT)},
                                                               {"OKONH", asShown(c.OKONH)},
                                                               {"OKPO", asShown(c.OKPO)},
                                                               {"PHONE_1", asShown(c.PHONE_1)},
                                                               {"PHONE_2", asShown(c.PHONE_2)},
                                                               {"EMAIL_1", asShown(c.EMAIL_1)},
                                                               {"REMARK", asShown(c.REMARK)},
                                                               {"L2", asShown(c.L2)}};
          for (const auto& [field, value] : texts) s[field] = value;
          s["CVID"] = name(CVid(), CVI::BY_NUMBER, c.CVID);
          s["L0"] = name(Liza(), LIZ::BY_NUMBER, c.L0);
          s["L1"] = name(Liza(), LIZ::BY_NUMBER, c.L1);
          s["BLACKLIS"] = asShown(long(c.BLACKLIS));
          s["HOME"] = asShown(long(c.HOME));
          s["NOSTAMP"] = asShown(long(c.NOSTAMP));
          s["NO2SEAL"] = asShown(long(c.NO2SEAL));
          s["FIZIK"] = asShown(long(c.FIZIK));
          s["PROCENT"] = asShown(Decimal(c.PROCENT));
        }
        out.push_back(std::move(s));
      }
    });
    return out;
  }

  using Operation = std::function<std::vector<Said>(ExchangeKind, const std::string& path)>;

  // Both directories exported by `write` into files of `folder`, imported by
  // `read` into a fresh database, and imported a second time there, which
  // finds every name and adds nothing; what came back is compared field by
  // field with what went out.
  void roundTrip(ExchangeFormat format, const std::filesystem::path& folder, const std::string& extension,
                 const Operation& write, const Operation& read) {
    fillDirectories();
    const ExchangeKind kinds[] = {ExchangeKind::Goods, ExchangeKind::Clients};
    std::map<ExchangeKind, std::vector<Shown>> sent;
    std::map<ExchangeKind, std::string> files;
    for (ExchangeKind kind : kinds) {
      files[kind] =
          (folder / ((kind == ExchangeKind::Goods ? "Товары" : "Контрагенты") + extension)).string();
      sent[kind] = carried(kind, format, Order::Names);
      ASSERT_EQ(sent[kind].size(), texts().size());
      const std::vector<Said> said = write(kind, files[kind]);
      ASSERT_TRUE(said.empty()) << said[0].text;
    }
    closeThreadDatabases();
    {
      ScratchFolder fresh("exchange-fresh", ScratchFolder::Enter);
      useTestStore();  // on a server, a database of its own
      makeMatchedNames();
      for (ExchangeKind kind : kinds) {
        SCOPED_TRACE(kind == ExchangeKind::Goods ? "goods" : "counterparties");
        const std::string n = std::to_string(texts().size());
        const std::string counts =
            (format == ExchangeFormat::Dbf ? " Всего записей в файле: " + n + "|" : "") +
            " Удалось считать записей: " + n + "| Добавлено записей в БД: ";
        std::vector<Said> said = read(kind, files[kind]);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].text.substr(0, (counts + n).size()), counts + n);
        const std::vector<Shown> back = carried(kind, format, Order::Numbers);
        ASSERT_EQ(back.size(), sent[kind].size());
        std::vector<std::string> differ;
        for (size_t r = 0; r < back.size(); ++r)
          for (const auto& [field, value] : sent[kind][r])
            if (back[r].at(field) != value)
              differ.push_back("record " + std::to_string(r + 1) + " " + field + ": sent " + value +
                               ", back " + back[r].at(field));
        std::string listed;
        for (const std::string& d : differ) listed += "\n  " + d;
        EXPECT_TRUE(differ.empty()) << differ.size() << " fields differ:" << listed;
        // Read again, every row finds its name.
        said = read(kind, files[kind]);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].text.substr(0, (counts + "0|").size()), counts + "0|");
      }
      closeThreadDatabases();
    }
  }

 private:
  std::vector<std::string> warranties_, persons_;
};
