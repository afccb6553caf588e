#include "tests/support/stress_document.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "core/tables.h"

namespace stress {
const char* const kOwnName =
    "Общество с ограниченной ответственностью «Торгово-производственная компания «Северо-Западный "
    "региональный центр оптовой торговли строительными, отделочными материалами, инструментом, "
    "сантехническим оборудованием и крепёжными изделиями»»";
const char* const kCounterpartyName =
    "Общество с ограниченной ответственностью «Научно-производственное объединение "
    "«Уралтрансмашстройкомплект»» (филиал в городе Екатеринбурге, структурное подразделение № 3)";
const char* const kCounterpartyInn = "66О8012345";
const char* const kDirector = "Преображенская Александра Владимировна";
const char* const kAccountant = "Смирнов Алексей Викторович";
const char* const kStorekeeper = "Константинов Владимир Владимирович";
const char* const kCounterpartyPerson = "Добровольская Екатерина Александровна";

const char* const kGoods[25] = {
    "Болт",
    "Цемент портландский ПЦ-500 Д0 в мешках по 50 кг",
    "Смеситель для кухни однорычажный с высоким изливом и выдвижной лейкой, хромированная латунь, картридж "
    "40 мм",
    "Гвозди строительные 4х100",
    "Плитка керамическая настенная «Мраморная коллекция» 200х300 мм, цвет слоновая кость, сорт первый, "
    "партия 17",
    "Станок фрезерный вертикальный с числовым программным управлением",
    "Доставка",
    "Сверло по металлу",
    "Профиль направляющий оцинкованный ПН 50х40х3000 мм, толщина металла 0,6 мм",
    "Краска водно-дисперсионная интерьерная матовая белая для стен и потолков в сухих помещениях, ведро 14 "
    "кг",
    "Уголок",
    "Кабель силовой ВВГнг(А)-LS 3х2,5 ок(N, PE)-0,66 кВ, бухта 100 м",
    "Шуруповёрт аккумуляторный бесщёточный с двумя аккумуляторами 4,0 А·ч, зарядным устройством и кейсом",
    "Лента",
    "Клей плиточный",
    "Радиатор отопления биметаллический секционный, 10 секций, межосевое расстояние 500 мм, мощность секции "
    "190 Вт",
    "Герметик",
    "Дверь межкомнатная",
    "Утеплитель базальтовый",
    "Ламинат",
    "Унитаз-компакт напольный с косым выпуском, бачок с двухрежимной арматурой, сиденье микролифт",
    "Труба",
    "Фанера",
    "Перфоратор сетевой SDS-plus",
    "Монтаж оборудования, пусконаладочные работы и инструктаж персонала заказчика на объекте в г. "
    "Екатеринбурге",
};
}  // namespace stress

namespace {

using namespace stress;

// A record as `fill` makes it, numbered as the program numbers it; the
// record as stored.
template <class R>
R add(Table<R>& table, const std::function<void(R&)>& fill) {
  if (table.open() != Status::Ok) throw std::runtime_error("a table of the stress documents does not open");
  table.clear();
  fill(table.rec);
  if (table.hasAutoInc() && table.primeRecord(/*keepBuffer=*/true) != Status::Ok)
    throw std::runtime_error("a stress record is not numbered");
  if (table.insert() != Status::Ok) throw std::runtime_error("a stress record is not added");
  return table.rec;
}

Decimal number(const char* text) { return *Decimal::parse(text); }

// Names of goods from one word to the field's whole 120 characters.

constexpr int kBigLine = 6;  // 100 machines at 100 000.0000: 10 000 000.00 roubles

// The lines of a document: each at 20 % VAT, the big one among them; the
// document's totals from them.
void addLines(ShetRecord& doc, int count, Long goods, bool posted) {
  Decimal total = 0, withoutVat = 0, vat = 0;
  auto& lines = Spisok();
  for (int i = 1; i <= count; ++i) {
    const bool big = i == kBigLine;
    const Decimal quantity = big ? Decimal(100) : number(i % 3 == 0 ? "2.5" : "12");
    const Decimal price = big ? number("100000.0000") : number("1234.5678");
    const Decimal sum = (quantity * price).rounded(2);
    const Decimal sumVat = Decimal::divide(sum * Decimal(20), Decimal(120), 2);
    const SpisokRecord line = add<SpisokRecord>(lines, [&](SpisokRecord& l) {
      l.NUMBER = doc.NUMBER;
      l.NPP = i;
      l.NAME = kGoods[(i - 1) % 25];
      l.TOVAR = goods;
      l.KOLVO = quantity;
      l.EDINIZA = big ? "шт" : "кг";
      l.PRICE = price;
      l.PR_WO = Decimal::divide(price * Decimal(100), Decimal(120), 4);
      l.SUMMA = sum;
      l.SUMMA_WO = sum - sumVat;
      l.NDS = Decimal(20);
      l.SUM_NDS = sumVat;
      l.SUMMASNDS = sum;
      l.VSEGONDS = sum;
      l.COUNTRY = i % 2 ? "Российская Федерация" : "Италия";
      l.TD = i % 2 ? "" : "10216100/251224/0123456";
      if (posted) l.D_MOVE = doc.DATE_N;
    });
    total += Decimal(line.VSEGONDS);
    withoutVat += Decimal(line.SUMMA_WO);
    vat += Decimal(line.SUM_NDS);
  }
  doc.S1 = total;
  doc.S2 = withoutVat;
  doc.S3 = vat;
  doc.CALCREC = count;
}

}  // namespace

StressDocuments AddStressDocuments(bool posted) {
  StressDocuments out;
  auto party = [](const char* name, const char* inn, const char* kpp, const char* okpo) {
    return add<ClientsRecord>(
               Clients(),
               [&](ClientsRecord& c) {
                 c.PAY = name;
                 c.NAME = "Краткое наименование";
                 c.INN = inn;
                 c.KPP = kpp;
                 c.OKPO = okpo;
                 c.BANK =
                     "Северо-Западный банк Публичного акционерного общества «Сбербанк России» г. "
                     "Санкт-Петербург, "
                     "Невский проспект, дом 38";
                 c.COUNT1 = "40702810955000012345";
                 c.COUNT2 = "30101810500000000653";
                 c.BIK1 = "044030653";
                 c.ADRESS =
                     "Российская Федерация, 191186, г. Санкт-Петербург, Невский проспект, дом 28, литера А, "
                     "помещение 17-Н, офис 412";
                 c.FADRESS =
                     "Российская Федерация, 620014, г. Екатеринбург, проспект Ленина, дом 24/8, корпус 2, "
                     "офис 1105";
                 c.PHONE_1 = "+7 (812) 555-12-34, 555-12-35, 555-12-36";
                 c.PHONE_2 = "+7 (812) 555-12-37 доб. 1234";
                 c.EMAIL_1 = "buhgalteriya.severo-zapad@example.ru";
                 c.GRUZ =
                     "Склад № 4, Российская Федерация, 192236, г. Санкт-Петербург, ул. Софийская, дом 14, "
                     "литера Б, ворота 7";
                 c.PASPORT =
                     "Свидетельство 78 № 012345678 от 25.12.2004 г., выдано Межрайонной ИФНС России № 15 "
                     "по Санкт-Петербургу";
               })
        .NOMER;
  };
  out.own = party(kOwnName, "7801234567", "780101001", "12345678");
  out.counterparty = party(kCounterpartyName, kCounterpartyInn, "667101001", "0087654321");
  auto person = [](const char* name, const char* position, const char* to) {
    return add<LizaRecord>(
               Liza(),
               [&](LizaRecord& l) {
                 l.NAME = name;
                 l.DOLG = position;
                 l.OUT = to;
                 l.INX = to;
                 l.PASPORT =
                     "Паспорт гражданина Российской Федерации 40 09 123456, выдан ТП № 12 отдела УФМС "
                     "России по Санкт-Петербургу 25.12.2009 г.";
               })
        .NUMBER;
  };
  const Long director = person(kDirector, "Заместитель генерального директора",
                               "Преображенской Александре "
                               "Владимировне");
  const Long accountant = person(kAccountant, "Главный бухгалтер", "Смирнову Алексею Викторовичу");
  const Long storekeeper =
      person(kStorekeeper, "Заведующий складом готовой продукции", "Константинову Владимиру Владимировичу");
  add<SetUpRecord>(SetUp(), [&](SetUpRecord& s) {
    s.NAME = "Основная";
    s.CURRENTX = 1;
    s.PAY = out.own;
    s.NDS = Decimal(20);
    s.SETPRICE = 0;
    s.SETKOLVO = 0;
    s.PRINTNDS = 1;
    s.STR_11 = "Итого:";
    s.STR_12 = "В том числе НДС:";
    s.STR_13 = "Всего к оплате:";
    s.STR_21 = "Итого без НДС:";
    s.STR_22 = "НДС:";
    s.STR_23 = "Всего с НДС:";
  });
  const Long warranty = add<GarantRecord>(Garant(), [](GarantRecord& g) {
                          g.NAME = "12 месяцев";
                          g.DAYS = 365;
                        }).NUMBER;
  const Long goods = add<TovarRecord>(Tovar(), [&](TovarRecord& t) {
                       t.NAME = "Товар";
                       t.GARANT = warranty;
                       t.NETTO = number("12.345");
                       t.BRUTTO = number("13.5");
                       t.ARTICUL = "АРТ-000123-СЗ/2024";
                     }).NUMBER;

  auto document = [&](Byte action, int lines) {
    ShetRecord made = add<ShetRecord>(Shet(), [&](ShetRecord& d) {
      d.ACTIONX = action;
      d.PAY = out.own;
      d.POTREB = out.counterparty;
      d.NOMER = 1024;
      d.NOMER_N = 1024;
      d.NOMER_F = 1024;
      d.DATEX = d.DATE_N = d.DATE_F = Date::fromYmd(2024, 12, 25);
      d.DOC_N = 987654;
      d.DOC_D = Date::fromYmd(2024, 12, 20);
      d.L0 = director;
      d.L1 = accountant;
      d.L3 = storekeeper;
      d.L2S = kCounterpartyPerson;
      d.CH_KOGO =
          "Водитель-экспедитор ООО «Транспортная компания «Деловые линии» Кузнецов Сергей Петрович по "
          "путевому листу № 1234";
      d.OSNOVA =
          "Договор поставки № 2024/СЗ-1024 от 15 января 2024 года, спецификация № 12 от 20 декабря 2024 "
          "года";
      d.DOPOLN =
          "Счет действителен в течение пяти банковских дней. Цены указаны с учетом НДС 20 %. Самовывоз со "
          "склада № 4.";
      d.DOV_N = 123456;
      d.DOV_D = Date::fromYmd(2024, 12, 25);
      d.CH_MEST = "двадцать пять мест";
      d.SPISANO = d.F_SALE = d.F_SF = posted;
    });
    addLines(made, lines, goods, posted);
    auto& shet = Shet();
    shet.clear();
    shet.rec.NUMBER = made.NUMBER;
    if (shet.tryFetch(SHE::BY_NUMBER) != Status::Ok) throw std::runtime_error("a stress document is gone");
    shet.rec.S1 = made.S1;
    shet.rec.S2 = made.S2;
    shet.rec.S3 = made.S3;
    shet.rec.CALCREC = made.CALCREC;
    if (shet.update() != Status::Ok) throw std::runtime_error("a stress document's totals are not kept");
    return made.NUMBER;
  };
  out.document = document(1, 25);
  out.oneLine = document(1, 1);
  out.receipt = document(2, 25);

  auto cash = [&](Byte action) {
    return add<KassRecord>(
               Kass(),
               [&](KassRecord& k) {
                 k.ACTIONX = action;
                 k.NOMER = 1024;
                 k.DATEX = Date::fromYmd(2024, 12, 25);
                 k.PAY = out.own;
                 k.POTREB = out.counterparty;
                 k.SUMMA = number("10000000.00");
                 k.SUMMANDS = number("1666666.67");
                 k.KS = "62.01";
                 k.SHIFRAN = "001-2024";
                 k.SHIFRZN = "01";
                 k.OSNOVA_1 =
                     "Оплата по договору поставки № 2024/СЗ-1024 от 15 января 2024 года за строительные и "
                     "отделочные материалы";
                 k.PRIL_1 =
                     "Счет № 1024 от 25 декабря 2024 года, товарная накладная № 1024 от 25 декабря 2024 "
                     "года, "
                     "акт сверки";
                 k.CHIF = director;
                 k.LIZ = storekeeper;
                 k.L_GB = accountant;
                 k.L_KA = accountant;
                 k.SHET = out.document;
                 k.SPISANO = posted;
               })
        .NUMBER;
  };
  out.cashIn = cash(2);
  out.cashOut = cash(1);
  out.paymentOrder = add<PlatRecord>(Plat(), [&](PlatRecord& p) {
                       p.NOMER = 1024;
                       p.DATEX = Date::fromYmd(2024, 12, 25);
                       p.PAY = out.own;
                       p.POTREB = out.counterparty;
                       p.S1 = number("10000000.00");
                       p.QU1 = 5;
                       p.KE = 1;
                       p.STATUS = 1;
                       p.CODPLAT = "0";
                       if (posted) p.D_BANK = p.DATEX;  // through the bank
                       p.NP =
                           "Оплата по счету № 1024 от 25 декабря 2024 года за строительные и отделочные "
                           "материалы, инструмент и сантехническое оборудование по договору поставки "
                           "№ 2024/СЗ-1024 от 15 января 2024 года. Сумма 10000000-00, в том числе НДС (20 %) "
                           "1666666-67";
                     }).NUMBER;
  out.statement = add<BankRecord>(Bank(), [&](BankRecord& b) {
                    b.ACTIONX = 2;
                    b.DATEX = Date::fromYmd(2024, 12, 25);
                    b.PAY = out.own;
                    b.POTREB = out.counterparty;
                    b.S1 = number("10000000.00");
                    b.NP =
                        "Оплата по счету № 1024 от 25 декабря 2024 года за строительные и отделочные "
                        "материалы, инструмент";
                    b.RS1 = "Лицевой счет № 7801234567-2024-1024";
                    b.RS2 = kCounterpartyPerson;
                    b.PROVODKA = posted;
                  }).NUMBER;
  return out;
}
