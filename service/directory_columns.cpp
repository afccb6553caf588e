#include "service/directory_columns.h"

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "core/load_setup.h"
#include "core/person_name.h"
#include "core/tables.h"
#include "directories/price_calc.h"
#include "directories/rates.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/store/transaction.h"
#include "platform/store/walk_end.h"

namespace {

// ---- headings ----------------------------------------------------------------

const std::vector<std::string>& goodsHeadings() {
  static const std::vector<std::string> h = {"Наименование товара",
                                             "Краткое наименование",
                                             "Штрих-код",
                                             "Единица измерения",
                                             "Категория",
                                             "Вид товаров",
                                             "Производитель",
                                             "Гарантийный строк",
                                             "Маркировка",
                                             "Номер ГТД по умолчанию",
                                             "Страна",
                                             "Артикул",
                                             "Примечание",
                                             "Базовая цена",
                                             "Валюта",
                                             "Минимальная цена",
                                             "Минимальный остаток",
                                             "Признак взятия НДС",
                                             "Ставка НДС",
                                             "Объем",
                                             "Вес брутто",
                                             "Вес нетто",
                                             "Признак услуги",
                                             "Признак закрытого товара/услуги",
                                             "Признак отметки товара/услуги в списке",
                                             "Номер ценовой категории",
                                             "Бонус",
                                             "Ликвидность",
                                             "Способ расчета наценки",
                                             "Процент наценки",
                                             "Сумма наценки",
                                             "Способ расчета скидки",
                                             "Процент скидки",
                                             "Сумма скидки"};
  return h;
}

const std::vector<std::string>& clientHeadings() {
  static const std::vector<std::string> h = {"Полное наименование",
                                             "Краткое наименование",
                                             "ИНН",
                                             "КПП",
                                             "Наименование банка",
                                             "Расчетный счет",
                                             "Кор. счет",
                                             "БИК 1",
                                             "БИК 2",
                                             "Юридический адрес",
                                             "Фактический (почтовый) адрес",
                                             "Грузореквизиты",
                                             "Документ (свидетельство)",
                                             "Сообщение при выборе",
                                             "Код ОКВЭД",
                                             "Код ОКПО",
                                             "Телефон",
                                             "Факс",
                                             "Мобильный",
                                             "Адрес электронной почты",
                                             "Сайт",
                                             "Интернет-пейджер (ICQ)",
                                             "Примечание",
                                             "Вид контрагента",
                                             "Регион",
                                             "Руководитель",
                                             "Гл. бухгалтер",
                                             "Ответственное лицо",
                                             "Кладовщик",
                                             "Кассир",
                                             "Наименование договора",
                                             "Автомобиль",
                                             "Штрих-код",
                                             "Признак (0/1) вхождения в \"черный список\"",
                                             "Признак (0/1) своих реквизитов (предприятие)",
                                             "Признак (0/1) работы без печати",
                                             "Признак (0/1) работы без второй подписи",
                                             "Признак (0/1) физического лица",
                                             "Признак (0/1) отметки в списке",
                                             "Персональная скидка / Наценка"};
  return h;
}

// Columns 1 to this are the same in every format.
constexpr int kGoodsShared = 34, kClientsShared = 40;

std::string heading(ExchangeKind kind, int column) {
  const auto& h = kind == ExchangeKind::Goods ? goodsHeadings() : clientHeadings();
  return column >= 1 && size_t(column) <= h.size() ? h[size_t(column - 1)] : "Уникальный код";
}

// ---- export forms -------------------------------------------------------------

std::string trimmed(std::string s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

ExportValue number(const Decimal& v, const char* picture) { return {trimmed(Picture(picture).format(v)), v}; }

ExportValue text(const std::string& s) { return {s, std::nullopt}; }

// The first `n` characters of a text.
std::string firstChars(const std::string& utf8, size_t n) {
  std::string bytes = toCp1251(utf8);
  if (bytes.size() > n) bytes.resize(n);
  return fromCp1251(clipBlanks(bytes));
}

template <class R, class N>
std::string nameOf(Table<R>& table, int key, Long number, N R::*name) {
  table.clear();
  table.rec.NUMBER = number;
  return table.tryFetch(key) == Status::Ok ? (table.rec.*name).str() : std::string();
}

std::vector<ExportValue> goodsRow(ExchangeFormat f) {
  const TovarRecord t = Tovar().rec;
  const bool dbf = f == ExchangeFormat::Dbf;
  std::vector<ExportValue> v;
  v.push_back(text(t.NAME.str()));
  v.push_back(text(dbf ? firstChars(t.NAME.str(), 80) : ""));
  v.push_back(text(""));
  v.push_back(text(nameOf(Ediniza(), EDI::BY_NUMBER, t.ED, &EdinizaRecord::FULLNAME)));
  v.push_back(text(nameOf(Sclad(), SCL::BY_NUMBER, t.SCLAD, &ScladRecord::NAME)));
  v.push_back(text(nameOf(TVid(), TVI::BY_NUMBER, t.TVID, &TVidRecord::NAME)));
  v.push_back(text(nameOf(Made(), MAD::BY_NUMBER, t.MADE, &MadeRecord::NAME)));
  v.push_back(text(nameOf(Garant(), GAR::BY_NUMBER, t.GARANT, &GarantRecord::NAME)));
  for (const std::string& s : {t.LABEL.str(), t.TD.str(), t.COUNTRY.str(), t.ARTICUL.str(), t.REMARK.str()})
    v.push_back(text(s));
  if (dbf)  // one price field, the roubles': a price in units at today's rate, as the card shows it
    v.push_back(number(t.VALUTA == 1 ? PriceInRoubles(t.PRICE_UE, CorrectedRate(Cuue().rec),
                                                      PricePlaces(SetUp().rec.SETPRICE))
                                     : Decimal(t.PRICE),
                       "n_15`4b"));
  else if (t.VALUTA == 1 || t.VALUTA == 2)
    v.push_back(number(t.VALUTA == 1 ? t.PRICE_UE : t.PRICE, "n_15`4b"));
  else v.push_back({});
  v.push_back(number(t.VALUTA, "n_10"));
  v.push_back({});
  v.push_back({});
  v.push_back(dbf ? ExportValue{} : text(t.NDS.value().sign() > 0 ? "1" : ""));
  v.push_back(number(t.NDS, "n_10`2b"));
  v.push_back({});
  v.push_back(number(t.BRUTTO, "n_15`3b"));
  v.push_back(number(t.NETTO, "n_15`3b"));
  v.push_back(number(t.USLUGA, "n_10"));
  v.push_back({});
  v.push_back(number(t.MARK, "n_10"));
  v.push_back(number(t.NGPRICE, "n_10"));
  v.push_back({});
  v.push_back({});
  // Markup and discount: the percentage when the method is 1, else the sum
  // (dBase: the sum only for method 2).
  auto pair = [&](Byte method, const Decimal& percent, const Decimal& sum) {
    v.push_back(number(method, "n_10"));
    v.push_back(method == 1 ? number(percent, "n_15`6b") : ExportValue{});
    v.push_back(method != 1 && (!dbf || method == 2) ? number(sum, "n_15`4b") : ExportValue{});
  };
  pair(t.FN, t.NAZENKA, t.SNAZENK);
  pair(t.FS, t.SCIDKA, t.SSCIDKA);
  if (f == ExchangeFormat::Ods) {
    v.push_back(number(t.COLOR, "n_2b"));
    v.push_back(number(t.NUMBER, "n_10"));
    v.push_back(number(t.KOLVO, "n_15`3"));
  } else {
    v.push_back(number(t.NUMBER, "n_10"));
  }
  return v;
}

std::vector<ExportValue> clientsRow(ExchangeFormat f) {
  const ClientsRecord c = Clients().rec;
  const bool dbf = f == ExchangeFormat::Dbf;
  std::vector<ExportValue> v;
  v.push_back(text(dbf ? firstChars(c.PAY.str(), 200) : c.PAY.str()));
  v.push_back(text(c.NAME.str()));
  v.push_back(text(dbf ? firstChars(c.INN.str(), 20) : c.INN.str()));
  for (const std::string& s : {c.KPP.str(), c.BANK.str(), c.COUNT1.str(), c.COUNT2.str(), c.BIK1.str(),
                               c.BIK2.str(), c.ADRESS.str(), c.FADRESS.str(), c.GRUZ.str(), c.PASPORT.str()})
    v.push_back(text(s));
  v.push_back(text(dbf ? firstChars(c.MESSAGEX.str(), 40) : c.MESSAGEX.str()));
  for (const std::string& s : {c.OKONH.str(), c.OKPO.str(), c.PHONE_1.str(), c.PHONE_2.str()})
    v.push_back(text(s));
  v.push_back({});
  v.push_back(text(c.EMAIL_1.str()));
  v.push_back({});
  v.push_back({});
  v.push_back(text(c.REMARK.str()));
  v.push_back(text(nameOf(CVid(), CVI::BY_NUMBER, c.CVID, &CVidRecord::NAME)));
  v.push_back({});
  v.push_back(text(PersonNameByNumber(c.L0, 1, 1).str()));
  v.push_back(text(PersonNameByNumber(c.L1, 1, 1).str()));
  v.push_back(text(c.L2.str()));
  v.push_back({});
  v.push_back({});
  v.push_back(text(f == ExchangeFormat::Xls ? c.PASPORT.str() : ""));
  v.push_back({});
  v.push_back({});
  const char* flag = f == ExchangeFormat::Ods ? "n01" : "n_10";
  for (Byte b : {c.BLACKLIS, c.HOME, c.NOSTAMP, c.NO2SEAL, c.FIZIK}) v.push_back(number(b, flag));
  v.push_back({});
  v.push_back(number(c.PROCENT, f == ExchangeFormat::Xls ? "n_10`3b" : "n_10.3"));
  if (f == ExchangeFormat::Ods) {
    v.push_back({});
    v.push_back({});
  }
  v.push_back(number(c.NOMER, "n_10"));
  return v;
}

// ---- import -------------------------------------------------------------------

// The record of `key`'s first component as the buffer holds it: true when
// one exists (left in the buffer).
template <class R>
bool findEqual(Table<R>& table, int key) {
  TableFile& file = table.file();
  file.setOrder(key);
  file.setRange(1);
  return file.next() == Status::Ok;
}

// The first record in `key`'s order whose `name` is not blank, 0 for none.
template <class R, class N>
Long firstNamed(Table<R>& table, int key, N R::*name) {
  table.clear();
  TableFile& file = table.file();
  file.setOrder(key);
  file.clearRange();
  while (file.next() == Status::Ok)
    if (!(table.rec.*name).isBlank()) return table.rec.NUMBER;
  return 0;
}

// A number as a message shows it: no trailing zeros after the point.
std::string plain(const Decimal& v) {
  std::string s = v.toString();
  if (s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// The blank between digit groups at `at`, as a person types it or the
// office writes it (a no-break space, or the narrow one); its length in
// bytes, 0 for none.
size_t groupBlank(std::string_view s, size_t at) {
  for (std::string_view blank : {" ", "\xC2\xA0", "\xE2\x80\xAF"})
    if (s.substr(at, blank.size()) == blank) return blank.size();
  return 0;
}

// A number as a file's text gives it: a decimal comma or point, and the
// whole part's digits in groups of three parted by blanks ("1 234,50"); no
// number when the blanks part anything else.
std::optional<Decimal> numberText(std::string_view s) {
  if (auto d = Decimal::parse(s)) return d;
  std::string plain;
  size_t at = 0;
  if (at < s.size() && (s[at] == '-' || s[at] == '+')) plain += s[at++];
  size_t group = 0;  // digits of the current group
  bool grouped = false;
  for (; at < s.size() && s[at] != ',' && s[at] != '.'; ++at) {
    if (s[at] >= '0' && s[at] <= '9') {
      plain += s[at];
      ++group;
    } else if (size_t blank = groupBlank(s, at); blank && group > 0 && (grouped ? group == 3 : group <= 3)) {
      grouped = true;
      group = 0;
      at += blank - 1;
    } else {
      return std::nullopt;
    }
  }
  if (!grouped || group != 3) return std::nullopt;
  plain += s.substr(at);
  return Decimal::parse(plain);
}

template <int D, int P>
bool fits(const Decimal& v) {
  return v.rounded(P).abs() < Decimal::fromUnits(pow10Units(D - P), 0);
}

}  // namespace

std::vector<std::string> ExchangeHeadings(ExchangeKind kind, ExchangeFormat format) {
  std::vector<std::string> h = kind == ExchangeKind::Goods ? goodsHeadings() : clientHeadings();
  const bool ods = format == ExchangeFormat::Ods;
  if (kind == ExchangeKind::Goods) {
    if (ods) h.push_back("Цвет");
    h.push_back("Уникальный код");
    if (ods) h.push_back("Кол-во (остаток)");
  } else {
    if (ods) {
      h.push_back("Допустимый кредит");
      h.push_back("Цвет");
    }
    h.push_back("Уникальный код");
  }
  return h;
}

std::vector<ExportValue> ExportRow(ExchangeKind kind, ExchangeFormat format) {
  std::vector<ExportValue> v = kind == ExchangeKind::Goods ? goodsRow(format) : clientsRow(format);
  if (format == ExchangeFormat::Dbf) {
    // A dBase numeric field left empty holds 0.
    const size_t firstNumeric = kind == ExchangeKind::Goods ? 13 : 33;
    for (size_t i = firstNumeric; i < v.size(); ++i)
      if (!v[i].number) v[i].number = Decimal(0);
  }
  return v;
}

std::vector<std::string> ExportCuts(ExchangeKind kind, ExchangeFormat format) {
  std::vector<std::string> cuts;
  if (kind != ExchangeKind::Clients || format != ExchangeFormat::Dbf) return cuts;
  const ClientsRecord& c = Clients().rec;
  auto check = [&](int column, std::string_view field, size_t width) {
    if (clipBlanks(field).size() > width)
      cuts.push_back("«" + heading(kind, column) + "» длиннее " + std::to_string(width) +
                     " знаков, записаны первые " + std::to_string(width));
  };
  check(1, c.PAY.bytes(), 200);
  check(3, c.INN.bytes(), 20);
  check(14, c.MESSAGEX.bytes(), 40);
  return cuts;
}

DirectoryImport::DirectoryImport(ExchangeKind kind, ExchangeFormat format, bool skipDuplicates,
                                 std::string fileName)
    : kind_(kind), format_(format), skipDuplicates_(skipDuplicates), fileName_(std::move(fileName)) {
  const SetUpRecord& set = SetUp().rec;
  rate_ = CorrectedRate(Cuue().rec);
  nobody_ = set.LNOPRINT;
  calc_ = set.CALC >= 2 && set.CALC <= 4 ? set.CALC : 2;
  if (kind_ == ExchangeKind::Goods) {
    goodsKind_ = firstNamed(TVid(), TVI::BY_PRIORITET, &TVidRecord::NAME);
    maker_ = firstNamed(Made(), MAD::BY_PRIORITET, &MadeRecord::NAME);
    category_ = firstNamed(Sclad(), SCL::BY_PRIORITET, &ScladRecord::NAME);
    warranty_ = firstNamed(Garant(), GAR::BY_NAME, &GarantRecord::NAME);
    unit_ = firstNamed(Ediniza(), format_ == ExchangeFormat::Dbf ? EDI::BY_NAME : EDI::BY_PRIORITET,
                       &EdinizaRecord::NAME);
  } else {
    clientKind_ = firstNamed(CVid(), CVI::BY_PRIORITET, &CVidRecord::NAME);
  }
}

void DirectoryImport::note(long row, const std::string& text) {
  constexpr size_t kShown = 20;  // the rest is counted: a box must fit the screen
  if (notes_.size() < kShown) notes_.push_back(" строка " + std::to_string(row) + ": " + text);
  else ++hiddenNotes_;
}

RowOutcome DirectoryImport::fail(long row, const std::string& why) {
  failure_ = " Строка " + std::to_string(row) + " файла " + fileName_ + ":| " + why +
             "|| Загрузка отменена, справочник оставлен без изменений !";
  return RowOutcome::Failed;
}

namespace {

// The cells of one row as the columns' values, each read and corrected once.
class RowReader {
 public:
  RowReader(ExchangeKind kind, long row, const std::vector<ImportCell>& cells,
            std::function<void(long, const std::string&)> note)
      : kind_(kind), row_(row), cells_(cells), note_(std::move(note)) {}

  const ImportCell& cell(int column) const {
    static const ImportCell empty;
    return size_t(column) <= cells_.size() ? cells_[size_t(column - 1)] : empty;
  }

  // A text as its field keeps it: leading blanks are the text's own, as
  // the export wrote them; trailing ones are the field's padding.
  std::string name(int column) const { return std::string(clipBlanks(cell(column).text)); }

  // A text column into a field of `N` characters: cut to its width.
  template <int N>
  void text(int column, Text<N>& field) {
    const std::string s = name(column);
    field = s;
    if (toCp1251(s).size() > size_t(N))
      note_(row_, "«" + heading(kind_, column) + "» длиннее " + std::to_string(N) + " знаков, обрезано до «" +
                      field.str() + "»");
  }

  // A number column: the file's number, else its text read as one; what is
  // no number gives 0.
  Decimal number(int column) {
    const ImportCell& c = cell(column);
    if (c.number) return *c.number;
    const std::string s = trimmed(c.text);
    if (s.empty()) return 0;
    if (auto d = numberText(s)) return *d;
    note_(row_, "«" + heading(kind_, column) + "»: «" + s + "» не число, записан 0");
    return 0;
  }

  // A code or flag: the whole part; one outside [lo, hi] gives 0.
  int64_t whole(int column, int64_t lo = 0, int64_t hi = 255) {
    const Decimal d = number(column);
    if (d.abs() > Decimal(std::numeric_limits<Long>::max())) return outOfRange(column, d);
    const int64_t n = d.toInt();
    return n < lo || n > hi ? outOfRange(column, d) : n;
  }

  // A decimal field; false (and `why`) when the value outgrows it.
  template <int D, int P>
  bool decimal(int column, Dec<D, P>& field, std::string& why) {
    const Decimal d = number(column);
    if (!fits<D, P>(d)) {
      why = "значение " + plain(d) + " в колонке «" + heading(kind_, column) + "» больше допустимого";
      return false;
    }
    field = d;
    return true;
  }

 private:
  int64_t outOfRange(int column, const Decimal& d) {
    note_(row_, "«" + heading(kind_, column) + "»: " + plain(d) + " вне допустимых значений, записан 0");
    return 0;
  }

  ExchangeKind kind_;
  long row_;
  const std::vector<ImportCell>& cells_;
  std::function<void(long, const std::string&)> note_;
};

// A reference named by `text` (a small directory known by its name): its
// number, else a new entry of that name, else `fallback`. `what` names the
// directory in the note. `known` keeps what each name gave: the import
// holds the write lock, so nobody else changes the directory meanwhile.
template <class R>
Long reference(Table<R>& table, int nameKey, Text<40> R::*name, const std::string& text, Long fallback,
               const char* what, const std::function<void(const std::string&)>& note,
               std::map<std::string, Long>& known, const std::function<void(R&)>& more = {}) {
  if (text.empty()) return fallback;
  if (auto it = known.find(text); it != known.end()) return it->second;
  table.clear();
  table.rec.*name = text;
  if (findEqual(table, nameKey)) return known[text] = table.rec.NUMBER;
  table.clear();
  table.rec.*name = text;
  if (more) more(table.rec);
  if (table.addNumbered() != Status::Ok) {
    note(std::string(what) + " «" + text + "» не добавлен(а), взято значение по умолчанию");
    return fallback;
  }
  note("добавлен(а) " + std::string(what) + " «" + (table.rec.*name).str() + "»");
  return known[text] = table.rec.NUMBER;
}

// A match only: the entry named `text`, else `fallback` (noted when a name
// was given). `known` as above, a name not there kept as none.
template <class R>
Long match(Table<R>& table, int nameKey, Text<40> R::*name, const std::string& text, Long fallback,
           const char* what, const std::function<void(const std::string&)>& note,
           std::map<std::string, std::optional<Long>>& known) {
  if (text.empty()) return fallback;
  auto it = known.find(text);
  if (it == known.end()) {
    table.clear();
    table.rec.*name = text;
    it = known.emplace(text, findEqual(table, nameKey) ? std::optional<Long>(table.rec.NUMBER) : std::nullopt)
             .first;
  }
  if (it->second) return *it->second;
  note(std::string(what) + " «" + text + "» нет в справочнике, взято значение по умолчанию");
  return fallback;
}

// A name as its field holds it: the 1251 bytes without trailing blanks.
template <int N>
std::string held(const Text<N>& field) {
  return std::string(clipBlanks(field.bytes()));
}

}  // namespace

RowOutcome DirectoryImport::add(long row, const std::vector<ImportCell>& cells) {
  pending_.push_back({row, cells});
  return pending_.size() < kBatch ? RowOutcome::Added : flush();
}

RowOutcome DirectoryImport::finish() {
  if (flush() == RowOutcome::Failed) return RowOutcome::Failed;
  TableAccessBase& directory =
      kind_ == ExchangeKind::Goods ? static_cast<TableAccessBase&>(Tovar()) : Clients();
  if (directory.flushNumbered() != Status::Ok) return failQueued(0);
  return RowOutcome::Added;
}

RowOutcome DirectoryImport::flush() {
  const bool goods = kind_ == ExchangeKind::Goods;
  if (skipDuplicates_ && !pending_.empty()) {
    // The batch's names the directory has already, in one read.
    std::vector<std::string> names;
    for (const Pending& p : pending_) {
      if (goods) Tovar().rec.NAME = RowReader(kind_, p.row, p.cells, {}).name(1);
      else Clients().rec.PAY = RowReader(kind_, p.row, p.cells, {}).name(1);
      names.push_back(goods ? held(Tovar().rec.NAME) : held(Clients().rec.PAY));
    }
    TableAccessBase& directory = goods ? static_cast<TableAccessBase&>(Tovar()) : Clients();
    const Status s = directory.file().getEach(goods ? int(TOV::BY_NAME) : int(CLI::BY_NAME), names, [&] {
      names_.insert(goods ? held(Tovar().rec.NAME) : held(Clients().rec.PAY));
    });
    if (s != Status::Ok) {
      failure_ = " Не удалось прочитать справочник: загрузка отменена, справочник оставлен без изменений !";
      return RowOutcome::Failed;
    }
  }
  std::vector<Pending> batch = std::exchange(pending_, {});
  for (const Pending& p : batch) {
    ++read_;
    const RowOutcome outcome = goods ? this->goods(p.row, p.cells) : clients(p.row, p.cells);
    if (onRow) onRow(p.row, outcome);
    if (outcome == RowOutcome::Failed) return outcome;
    if (outcome == RowOutcome::Added) ++added_;
  }
  return RowOutcome::Added;
}

// The record in `directory`'s buffer numbered (into `number`) and queued;
// its row is known by its number until it is written.
RowOutcome DirectoryImport::queue(TableAccessBase& directory, long row, const Long& number) {
  if (directory.queueNumbered() != Status::Ok) return failQueued(row);
  rowOf_[number] = row;
  return RowOutcome::Added;
}

// A record that could not be written: the buffer holds it, a record queued
// before, or the one of `row` being numbered.
RowOutcome DirectoryImport::failQueued(long row) {
  const bool goods = kind_ == ExchangeKind::Goods;
  const Long number = goods ? Tovar().rec.NUMBER : Clients().rec.NOMER;
  if (auto it = rowOf_.find(number); it != rowOf_.end()) row = it->second;
  return fail(row, goods ? "не удалось добавить товар «" + Tovar().rec.NAME.str() + "» в справочник"
                         : "не удалось добавить контрагента «" + Clients().rec.PAY.str() + "» в справочник");
}

RowOutcome DirectoryImport::goods(long row, const std::vector<ImportCell>& cells) {
  auto noted = [this](long r, const std::string& t) { note(r, t); };
  auto noteHere = [&](const std::string& t) { note(row, t); };
  RowReader in(kind_, row, cells, noted);
  auto& tovar = Tovar();
  if (skipDuplicates_) {
    tovar.clear();
    tovar.rec.NAME = in.name(1);
    if (names_.count(held(tovar.rec.NAME))) {
      note(row, "«" + tovar.rec.NAME.str() + "» уже есть в справочнике, пропущено");
      return RowOutcome::Duplicate;
    }
  }
  TovarRecord t{};
  in.text(1, t.NAME);
  t.ED = reference(Ediniza(), EDI::BY_NAME, &EdinizaRecord::FULLNAME, in.name(4), unit_, "единица измерения",
                   noteHere, known_[0], std::function<void(EdinizaRecord&)>([](EdinizaRecord& e) {
                     e.NAME = firstChars(e.FULLNAME.str(), 3);
                   }));
  t.SCLAD = reference(Sclad(), SCL::BY_NAME, &ScladRecord::NAME, in.name(5), category_, "категория", noteHere,
                      known_[1]);
  t.TVID = reference(TVid(), TVI::BY_NAME, &TVidRecord::NAME, in.name(6), goodsKind_, "вид товаров", noteHere,
                     known_[2]);
  t.MADE = reference(Made(), MAD::BY_NAME, &MadeRecord::NAME, in.name(7), maker_, "производитель", noteHere,
                     known_[3]);
  t.GARANT = match(Garant(), GAR::BY_NAME, &GarantRecord::NAME, in.name(8), warranty_, "гарантийного срока",
                   noteHere, matched_[0]);
  in.text(9, t.LABEL);
  in.text(10, t.TD);
  in.text(11, t.COUNTRY);
  in.text(12, t.ARTICUL);
  in.text(13, t.REMARK);
  const int64_t currency = in.whole(15, std::numeric_limits<Long>::min(), std::numeric_limits<Long>::max());
  t.VALUTA = currency == 2 ? 2 : 1;
  std::string why;
  const bool ok = (format_ == ExchangeFormat::Dbf || t.VALUTA == 2 ? in.decimal(14, t.PRICE, why)
                                                                   : in.decimal(14, t.PRICE_UE, why)) &&
                  in.decimal(19, t.NDS, why) && in.decimal(21, t.BRUTTO, why) && in.decimal(22, t.NETTO, why);
  if (!ok) return fail(row, why);
  if (format_ == ExchangeFormat::Dbf && t.VALUTA == 1) {
    // The file's price is the roubles' at the rate of its export; the item
    // keeps its price in units, at today's rate (none without one).
    const Decimal units = PriceInUnits(t.PRICE, rate_);
    if (!fits<15, 4>(units))
      return fail(row, "значение " + plain(t.PRICE) + " в колонке «" + heading(kind_, 14) +
                           "» в УЕ по текущему курсу больше допустимого");
    t.PRICE_UE = units;
  }
  t.USLUGA = Byte(in.whole(23));
  t.MARK = in.whole(25, std::numeric_limits<Long>::min(), std::numeric_limits<Long>::max()) != 0 ? 1 : 0;
  t.NGPRICE = Long(in.whole(26, std::numeric_limits<Long>::min(), std::numeric_limits<Long>::max()));
  const int64_t fn = in.whole(29, std::numeric_limits<Long>::min(), std::numeric_limits<Long>::max());
  t.FN = fn == 2 ? 2 : 1;
  const bool markup = t.FN == 1 ? in.decimal(30, t.NAZENKA, why) : in.decimal(31, t.SNAZENK, why);
  const int64_t fs = in.whole(32, std::numeric_limits<Long>::min(), std::numeric_limits<Long>::max());
  t.FS = fs == 2 ? 2 : 1;
  const bool discount =
      markup && (t.FS == 1 ? in.decimal(33, t.SCIDKA, why) : in.decimal(34, t.SSCIDKA, why));
  if (!discount) return fail(row, why);
  t.CALC = calc_;
  tovar.rec = t;
  names_.insert(held(t.NAME));
  return queue(tovar, row, tovar.rec.NUMBER);
}

RowOutcome DirectoryImport::clients(long row, const std::vector<ImportCell>& cells) {
  auto noted = [this](long r, const std::string& t) { note(r, t); };
  auto noteHere = [&](const std::string& t) { note(row, t); };
  RowReader in(kind_, row, cells, noted);
  auto& clients = Clients();
  if (skipDuplicates_) {
    clients.clear();
    clients.rec.PAY = in.name(1);
    if (names_.count(held(clients.rec.PAY))) {
      note(row, "«" + clients.rec.PAY.str() + "» уже есть в справочнике, пропущено");
      return RowOutcome::Duplicate;
    }
  }
  ClientsRecord c{};
  in.text(1, c.PAY);
  in.text(2, c.NAME);
  if (c.NAME.isBlank()) c.NAME = firstChars(c.PAY.str(), 40);
  in.text(3, c.INN);
  in.text(4, c.KPP);
  in.text(5, c.BANK);
  in.text(6, c.COUNT1);
  in.text(7, c.COUNT2);
  in.text(8, c.BIK1);
  in.text(9, c.BIK2);
  in.text(10, c.ADRESS);
  in.text(11, c.FADRESS);
  in.text(12, c.GRUZ);
  // An XLS file carries the document twice; its column 31 has the last word
  // when it holds one (a file made by hand may fill column 13 alone).
  in.text(format_ == ExchangeFormat::Xls && !in.name(31).empty() ? 31 : 13, c.PASPORT);
  in.text(14, c.MESSAGEX);
  in.text(15, c.OKONH);
  in.text(16, c.OKPO);
  in.text(17, c.PHONE_1);
  in.text(18, c.PHONE_2);
  in.text(20, c.EMAIL_1);
  in.text(23, c.REMARK);
  c.CVID = reference(CVid(), CVI::BY_NAME, &CVidRecord::NAME, in.name(24), clientKind_, "вид контрагента",
                     noteHere, known_[0]);
  c.L0 = match(Liza(), LIZ::BY_NAME, &LizaRecord::NAME, in.name(26), nobody_, "руководителя", noteHere,
               matched_[0]);
  c.L1 = match(Liza(), LIZ::BY_NAME, &LizaRecord::NAME, in.name(27), nobody_, "главного бухгалтера", noteHere,
               matched_[0]);
  in.text(28, c.L2);
  constexpr int64_t lo = std::numeric_limits<Long>::min(), hi = std::numeric_limits<Long>::max();
  const bool asRead = format_ == ExchangeFormat::Dbf;
  c.BLACKLIS = in.whole(34, lo, hi) != 0 ? 1 : 0;
  c.HOME = in.whole(35, lo, hi) != 0 ? 1 : 0;
  c.NOSTAMP = asRead ? Byte(in.whole(36)) : Byte(in.whole(36, lo, hi) != 0);
  c.NO2SEAL = asRead ? Byte(in.whole(37)) : Byte(in.whole(37, lo, hi) != 0);
  c.FIZIK = Byte(in.whole(38));
  if (toCp1251(c.INN.str()).size() > 11) c.FIZIK = 1;
  std::string why;
  if (!in.decimal(40, c.PROCENT, why)) return fail(row, why);
  clients.rec = c;
  names_.insert(held(c.PAY));
  return queue(clients, row, clients.rec.NOMER);
}

std::string DirectoryImport::summary(std::optional<long> inFile) const {
  std::string s;
  if (inFile) s += " Всего записей в файле: " + CountText(*inFile) + "|";
  s += " Удалось считать записей: " + CountText(read_) + "| Добавлено записей в БД: " + CountText(added_);
  if (!notes_.empty()) {
    s += "|| Исправлено при загрузке из файла " + fileName_ + ":";
    for (const std::string& n : notes_) s += "|" + n;
    if (hiddenNotes_) s += "| и еще замечаний: " + CountText(hiddenNotes_);
  }
  return s;
}

struct ImportTables::State {
  TablesOpen opens;
  std::unique_ptr<Transaction> tx;
};

ImportTables::ImportTables(ExchangeKind kind) : state_(std::make_unique<State>()) {
  std::vector<TableFile*> written;
  auto use = [&](TableAccessBase& t, bool writes) {
    state_->opens.open(t);
    if (writes) written.push_back(&t.file());
  };
  use(SetUp(), false);
  if (kind == ExchangeKind::Goods) {
    for (TableAccessBase* t :
         std::initializer_list<TableAccessBase*>{&Tovar(), &Ediniza(), &Sclad(), &TVid(), &Made()})
      use(*t, true);
    use(Garant(), false);
  } else {
    use(Clients(), true);
    use(CVid(), true);
    use(Liza(), false);
  }
  state_->tx = std::make_unique<Transaction>(written, kImportWait, "загрузка справочника");
}

ImportTables::~ImportTables() {
  if (state_->tx) state_->tx.reset();  // rolls back unless committed
}

bool ImportTables::started() const { return state_->tx->started(); }

bool ImportTables::commit() { return state_->tx->commit() == Status::Ok; }

ExchangeTablesOpen::ExchangeTablesOpen()
    : opens_(std::initializer_list<TableAccessBase*>{&SetUp(), &Tovar(), &Ediniza(), &Sclad(), &TVid(),
                                                     &Made(), &Garant(), &Clients(), &CVid(), &Liza(),
                                                     &Cuue()}) {
  LoadSetUp();
  GetCursUE();  // the rate the dBase price is converted at
}

ExchangeTablesOpen::~ExchangeTablesOpen() = default;

bool WalkDirectory(ExchangeKind kind, const std::function<void()>& each) {
  TableAccessBase& table = kind == ExchangeKind::Goods ? static_cast<TableAccessBase&>(Tovar()) : Clients();
  table.clear();
  TableFile& file = table.file();
  file.setOrder(kind == ExchangeKind::Goods ? int(TOV::BY_NAME) : int(CLI::BY_NAME));
  file.clearRange();
  Status read;
  while ((read = file.next()) == Status::Ok) each();
  return walkEnded(file, read);
}

long DirectoryRecords(ExchangeKind kind) {
  return long(kind == ExchangeKind::Goods ? Tovar().file().records() : Clients().file().records());
}

std::string CountText(long n) { return trimmed(Picture("n9").format(n)); }

std::string TrimmedName(const std::string& name) { return trimmed(name); }
