#include "core/new_base_records.h"

#include <algorithm>

#include "core/setup_defaults.h"

namespace {

Decimal dec(const char* text) { return *Decimal::parse(text); }

std::vector<VidPriceRecord> priceKinds() {
  struct Kind {
    const char* name;
    const char* formula;
  };
  static const Kind kKinds[] = {
      {"Цена на складе", "P"},           {"Склад - Скидка", "P - S"},
      {"Склад + Наценка", "P + N"},      {"Склад + Наценка - Скидка", "P + N - S"},
      {"Склад + 5 %", "P + (P * 0.05)"}, {"Склад + 7% - Скидка", "(P * 1.07) - S"},
  };
  std::vector<VidPriceRecord> rows;
  for (const Kind& k : kKinds) {
    VidPriceRecord r;
    r.PRIORITET = Long(rows.size() + 1);
    r.NAME = k.name;
    r.FORMULA = k.formula;
    rows.push_back(r);
  }
  return rows;
}

SetUpRecord currentVariant() {
  SetUpRecord s;
  PrimeNewSetUp(s);
  s.NUMBER = 1;
  s.NAME = "Текущая настройка";
  s.CURRENTX = 1;
  s.KE = 2;
  s.VID = 3;
  return s;
}

// The goods classifiers share one shape: number, name, priority.
template <class R>
std::vector<R> classifier(std::initializer_list<std::pair<const char*, Long>> rows) {
  std::vector<R> out;
  for (auto [name, priority] : rows) {
    R r;
    r.NUMBER = Long(out.size() + 1);
    r.NAME = name;
    r.PRIORITET = priority;
    out.push_back(r);
  }
  return out;
}

std::vector<ClientsRecord> clients() {
  struct Sample {
    const char *pay, *name, *inn, *kpp;
    Byte home;
    Long cvid, l0, l1;
    const char *whose, *gruz, *message, *remark;
  };
  static const Sample kSamples[] = {
      {"Свои реквизиты (Предприятие)", "_Предприятие", "9905123478", "990501001", 1, 1, 1, 2, "предприятия",
       "Укажите расположение грузополучателя предприятия", "",
       "Можно написать примечание к предприятию (если есть)"},
      {"Клиент 1 (Полное наименование)", "Клиент ЗАО", "9908315509", "990801001", 0, 2, 5, 5, "клиента",
       "Укажите расположение грузополучателя", "Должен вернуть тару (спросить) ...",
       "Можно написать примечание к клиенту (если есть)"},
      {"Клиент 2 (Полное наименование)", "Клиент ИП", "9908315509", "0", 0, 2, 5, 5, "клиента",
       "Укажите расположение грузополучателя", "Осторожно - предприниматель ...",
       "Можно написать примечание к клиенту (если есть)"},
      {"Поставщик (Полное наименование)", "Поставщик ООО", "9907440264", "990701001", 0, 3, 5, 5,
       "поставщика", "Укажите расположение грузоотправителя", "Хороший поставщик ! (цены и фирма)",
       "Можно написать примечание к постащику (если есть)"},
  };
  std::vector<ClientsRecord> rows;
  for (const Sample& s : kSamples) {
    ClientsRecord c;
    c.NOMER = Long(rows.size() + 1);
    c.PAY = s.pay;
    c.NAME = s.name;
    c.INN = s.inn;
    c.KPP = s.kpp;
    c.HOME = s.home;
    c.CVID = s.cvid;
    c.L0 = s.l0;
    c.L1 = s.l1;
    c.ADRESS = std::string("Наберите юридический адрес ") + s.whose;
    c.FADRESS = std::string("Наберите фактический адрес ") + s.whose;
    c.GRUZ = s.gruz;
    c.PASPORT = std::string("Здесь напишите данные свидительства о регистрации ") + s.whose;
    c.MESSAGEX = s.message;
    c.REMARK = s.remark;
    rows.push_back(c);
  }
  return rows;
}

std::vector<VidRecord> activityKinds(Date workDate) {
  std::vector<VidRecord> rows;
  for (const char* name : {"Основная деятельность предприятия", "Доставка", "Торговля", "Консигнация"}) {
    VidRecord v;
    v.NUMBER = Long(rows.size() + 1);
    // A priority, so that the lists ordered by priority (which leave out
    // kinds without one) show the kinds.
    v.PRIORITET = v.NUMBER;
    v.NAME = name;
    v.DATE_S = workDate;
    rows.push_back(v);
  }
  return rows;
}

std::vector<LizaRecord> persons() {
  struct Person {
    const char *name, *position;
  };
  static const Person kPersons[] = {
      {"Руководитель (ФИО)", "Директор"},
      {"Гл. бухгалтер (ФИО)", "Главный бухгалтер"},
      {"Кладовщик (ФИО)", "Зав. складом"},
      {"Кассир (ФИО)", "Кассир"},
      {"_НЕТ", ""},
  };
  std::vector<LizaRecord> rows;
  for (const Person& p : kPersons) {
    LizaRecord l;
    l.NUMBER = Long(rows.size() + 1);
    l.NAME = p.name;
    l.DOLG = p.position;
    rows.push_back(l);
  }
  return rows;
}

std::vector<EdinizaRecord> units() {
  struct Unit {
    Long number;
    const char *name, *fullName;
    Long priority;
  };
  static const Unit kUnits[] = {
      {3, "шт.", "Штука", 1},
      {2, "кг.", "Килограмм", 2},
      {1, "ящ.", "Ящик", 3},
  };
  std::vector<EdinizaRecord> rows;
  for (const Unit& u : kUnits) {
    EdinizaRecord e;
    e.NUMBER = u.number;
    e.NAME = u.name;
    e.FULLNAME = u.fullName;
    e.PRIORITET = u.priority;
    rows.push_back(e);
  }
  return rows;
}

std::vector<ChemRecord> paymentKinds() {
  std::vector<ChemRecord> rows;
  for (const char* name : {"Почтой", "Телеграфом", "Электронно"}) {
    ChemRecord c;
    c.NUMBER = Long(rows.size() + 1);
    c.NAME = name;
    rows.push_back(c);
  }
  return rows;
}

// Three rates of one day: the date-and-time key is unique, so each gets its
// own second, and the current one is the latest as a rate set last would be.
std::vector<CuueRecord> rates(Date workDate, Time now) {
  struct Rate {
    const char *rate, *percent;
    Byte current;
  };
  static const Rate kRates[] = {{"29.2", "5", 0}, {"29.3", "2", 0}, {"29.6", "3", 1}};
  constexpr int32_t kStep = Time::kPerSecond;
  const int32_t last = std::clamp(now.value(), 1 + 2 * kStep, Time::kPerDay);
  std::vector<CuueRecord> rows;
  int32_t time = last - 2 * kStep;
  for (const Rate& r : kRates) {
    CuueRecord c;
    c.DATEX = workDate;
    c.TIMEX = Time(time);
    c.KURS_UE = dec(r.rate);
    c.PROC_UE = dec(r.percent);
    c.CURRENTX = r.current;
    rows.push_back(c);
    time += kStep;
  }
  return rows;
}

std::vector<GarantRecord> warranties() {
  struct Warranty {
    const char* name;
    Long days;
  };
  static const Warranty kWarranties[] = {{"Нет", 0}, {"1 год", 365}, {"2 недели", 14}};
  std::vector<GarantRecord> rows;
  for (const Warranty& w : kWarranties) {
    GarantRecord g;
    g.NUMBER = Long(rows.size() + 1);
    g.NAME = w.name;
    g.DAYS = w.days;
    g.PRIORITET = g.NUMBER;
    rows.push_back(g);
  }
  return rows;
}

std::vector<NamePriceRecord> goodsSets() {
  std::vector<NamePriceRecord> rows;
  for (const char* name : {"Все товары", "Ликвидные", "Новинки"}) {
    NamePriceRecord n;
    n.NUMBER = Long(rows.size() + 1);
    n.NAME = name;
    n.PRIORITET = n.NUMBER;
    rows.push_back(n);
  }
  return rows;
}

std::vector<NaborRecord> printSets() {
  std::vector<NaborRecord> rows;
  for (const char* name : {"Для розничной торговли", "Для оптовой торговли", "Для доставки товаров"}) {
    NaborRecord n;
    n.NUMBER = Long(rows.size() + 1);
    n.PRIORITET = n.NUMBER;
    n.NAME = name;
    rows.push_back(n);
  }
  return rows;
}

// The forms of each print set with their copies; the codes are the print
// sets' form codes (1 VAT invoice, 2 issue waybill, 4 waybill, 10 warranty
// card, 13 cash receipt orders).
std::vector<PrintNaborRecord> printSetForms() {
  static const Byte kForms[][4] = {
      {1, 1, 4, 2}, {1, 2, 2, 1}, {1, 3, 10, 1}, {2, 1, 4, 2},  {2, 2, 1, 2},
      {2, 3, 2, 1}, {3, 1, 4, 3}, {3, 2, 1, 2},  {3, 3, 13, 1},
  };
  std::vector<PrintNaborRecord> rows;
  for (const auto& f : kForms) {
    PrintNaborRecord p;
    p.NUMBER = f[0];
    p.PRIORITET = f[1];
    p.REPORTNAME = f[2];
    p.KOLVO = f[3];
    rows.push_back(p);
  }
  return rows;
}

std::vector<TovarRecord> goods() {
  struct Sample {
    const char* name;
    Byte valuta, fn, fs;
    const char *nazenka, *scidka, *snazenk, *sscidka;
    Long ngprice;
    Byte usluga;
    Long ed;
    const char* remark;
    Long made, tvid, sclad;
    const char* articul;
    Long garant;
    const char *brutto, *netto;
    Byte mark;
    const char *priceUe, *price, *label;
  };
  static const Sample kGoods[] = {
      {"Товар 1 (цена в рублях)",
       2,
       1,
       1,
       "15",
       "5",
       "0",
       "0",
       1,
       0,
       2,
       "Пример товара с ценой в рублях",
       1,
       2,
       3,
       "TR001",
       3,
       "1.105",
       "1",
       0,
       "0",
       "100",
       "Без маркировки"},
      {"Товар 1 (цена в УЕ)",
       1,
       2,
       2,
       "0",
       "0",
       "4.2",
       "1.8",
       2,
       0,
       1,
       "Пример товара с ценой в условных единицах расчета",
       2,
       1,
       3,
       "TR001",
       2,
       "12.25",
       "10",
       1,
       "12",
       "0",
       "Здесь можно написать маркировку"},
      {"Услуга или работа",        2, 1, 2, "25",    "0", "0", "50", 4, 1,   3,
       "Пример услуги или работы", 2, 3, 1, "US001", 1,   "0", "0",  0, "0", "250",
       "Доставка товаров"},
  };
  std::vector<TovarRecord> rows;
  for (const Sample& s : kGoods) {
    TovarRecord t;
    t.NUMBER = Long(rows.size() + 1);
    t.NAME = s.name;
    t.NDS = kBasicVatRate;
    t.VALUTA = s.valuta;
    t.COUNTRY = "Россия";
    t.FN = s.fn;
    t.FS = s.fs;
    t.NAZENKA = dec(s.nazenka);
    t.SCIDKA = dec(s.scidka);
    t.SNAZENK = dec(s.snazenk);
    t.SSCIDKA = dec(s.sscidka);
    t.CALC = 4;
    t.NGPRICE = s.ngprice;
    t.USLUGA = s.usluga;
    t.ED = s.ed;
    t.REMARK = s.remark;
    t.MADE = s.made;
    t.TVID = s.tvid;
    t.SCLAD = s.sclad;
    t.ARTICUL = s.articul;
    t.GARANT = s.garant;
    t.BRUTTO = dec(s.brutto);
    t.NETTO = dec(s.netto);
    t.MARK = s.mark;
    t.PRICE_UE = dec(s.priceUe);
    t.PRICE = dec(s.price);
    t.LABEL = s.label;
    rows.push_back(t);
  }
  return rows;
}

std::vector<TovarPriceRecord> goodsInSets() {
  static const Long kRows[][3] = {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {2, 2, 1}, {3, 3, 1}};
  std::vector<TovarPriceRecord> rows;
  for (const auto& r : kRows) {
    TovarPriceRecord t;
    t.TOVAR = r[0];
    t.PRICE = r[1];
    t.KOLVO = Decimal(r[2]);
    rows.push_back(t);
  }
  return rows;
}

std::vector<PackagingRecord> packagings() {
  static const Long kRows[][3] = {{1, 2, 12}, {1, 2, 60}, {2, 3, 5}, {3, 1, 2}};
  std::vector<PackagingRecord> rows;
  for (const auto& r : kRows) {
    PackagingRecord p;
    p.TOVAR = r[0];
    p.EDINIZA = r[1];
    p.COEFF = Decimal(r[2]);
    rows.push_back(p);
  }
  return rows;
}

}  // namespace

NewBaseRecords MakeNewBaseRecords(Date workDate, Time now) {
  NewBaseRecords r;
  r.vidPrice = priceKinds();
  r.setUp = currentVariant();
  r.cvid = classifier<CVidRecord>({{"Свои", 1}, {"Клиенты", 2}, {"Поставщики", 3}});
  r.clients = clients();
  r.vid = activityKinds(workDate);
  r.liza = persons();
  r.tvid = classifier<TVidRecord>({{"Вид товара 1", 2}, {"Вид товара 2", 3}, {"Вид товара 3", 3}});
  r.made = classifier<MadeRecord>({{"Производитель 1", 1}, {"Производитель 2", 3}, {"Производитель 3", 2}});
  r.sclad = classifier<ScladRecord>({{"Признак 1", 3}, {"Признак 2", 1}, {"Признак 3", 2}});
  r.country = classifier<CountryRecord>({{"Россия", 1}, {"Болгария", 2}, {"США", 3}, {"Польша", 4}});
  r.ediniza = units();
  r.chem = paymentKinds();
  r.cuue = rates(workDate, now);
  r.garant = warranties();
  r.namePrice = goodsSets();
  r.nabor = printSets();
  r.printNabor = printSetForms();
  r.tovar = goods();
  r.tovarPrice = goodsInSets();
  r.packaging = packagings();
  return r;
}
