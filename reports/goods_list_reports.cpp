#include "reports/goods_list_reports.h"

#include <algorithm>

#include "core/requisites_line.h"
#include "platform/runtime/codepage.h"
#include "platform/store/view_reader.h"
#include "shell/calendar.h"

using namespace report;

namespace {

// The name the goods in the buffers are grouped by, as stored.
std::string groupText(Byte grouping) {
  switch (grouping) {
    case kByKind: return TVid().rec.NAME.str();
    case kByAttribute: return Sclad().rec.NAME.str();
    case kByMaker: return Made().rec.NAME.str();
    case kByCountry: return Tovar().rec.COUNTRY.str();
    case kByWarranty: return Garant().rec.NAME.str();
    default: return {};
  }
}

}  // namespace

namespace {

std::vector<TableAccessBase*> reportTables() {
  return {&Tovar(), &Ediniza(), &TVid(), &Sclad(), &Made(), &Garant(), &TovarPrice(),
          &Clients2(), &Cuue(), &SetUp(), &Liza(), &VidPrice()};
}

}  // namespace

GoodsReportTables::GoodsReportTables() {
  for (TableAccessBase* t : reportTables()) t->open();
}

GoodsReportTables::~GoodsReportTables() {
  for (TableAccessBase* t : reportTables()) t->close();
}

GoodsReportSource::GoodsReportSource(std::string par1, std::string par2)
    : par1_(std::move(par1)), par2_(std::move(par2)), selection_(ReadGoodsSelection(par1_, par2_)) {}

bool GoodsReportSource::open() {
  rows_.clear();
  at_ = 0;
  failed_ = false;
  auto& tovar = Tovar();
  ViewReader view(tovar.file());
  if (only != 0) {
    tovar.clear();
    tovar.rec.NUMBER = only;
    view.order(TOV::BY_NUMBER).range(1);
  } else if (grouping == kByCountry) {
    view.orderBy({{TOV::COUNTRY}, {TOV::NAME}});
  } else {
    view.order(TOV::BY_NAME);
  }
  view.join(Ediniza().file(), EDI::BY_NUMBER, {TOV::ED})
      .join(TVid().file(), TVI::BY_NUMBER, {TOV::TVID})
      .join(Sclad().file(), SCL::BY_NUMBER, {TOV::SCLAD})
      .join(Made().file(), MAD::BY_NUMBER, {TOV::MADE})
      .join(Garant().file(), GAR::BY_NUMBER, {TOV::GARANT})
      .filter([this] { return FilterTovar(par1_, par2_) && (!also || also()); });
  if (view.open() != Status::Ok) {
    failed_ = true;
    return false;
  }
  const bool sorted = only == 0 && grouping != kNoGrouping && grouping != kByCountry;
  while (view.next()) {
    rows_.push_back({tovar.rec, Ediniza().rec, TVid().rec, Sclad().rec, Made().rec, Garant().rec, {}, 0});
    if (!sorted) continue;
    Row& r = rows_.back();
    r.group = groupText(grouping);
    r.groupNumber = grouping == kByKind ? r.goods.TVID
                    : grouping == kByAttribute ? r.goods.SCLAD
                    : grouping == kByMaker ? r.goods.MADE
                                            : r.goods.GARANT;
  }
  if (view.status() != Status::Ok && view.status() != Status::EndOfFile) {
    failed_ = true;
    return false;
  }
  // Grouped by a partner's name, in name order within; a group's goods kept
  // together even when two groups share a name.
  if (sorted)
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
      if (const int c = collateRu(a.group, b.group); c != 0) return c < 0;
      return a.groupNumber < b.groupNumber;
    });
  return true;
}

bool GoodsReportSource::next() {
  if (at_ >= rows_.size()) return false;
  const Row& r = rows_[at_++];
  Tovar().rec = r.goods;
  Ediniza().rec = r.unit;
  TVid().rec = r.kind;
  Sclad().rec = r.attribute;
  Made().rec = r.maker;
  Garant().rec = r.warranty;
  return true;
}

std::string GoodsGroupName(Byte grouping) {
  if (grouping == kNoGrouping) return {};
  const std::string name = groupText(grouping);
  return name.empty() ? "???" : name;
}

Use GoodsGroupBreak(Byte grouping) {
  TovarRecord& t = Tovar().rec;
  switch (grouping) {
    case kByKind: return &t.TVID;
    case kByAttribute: return &t.SCLAD;
    case kByMaker: return &t.MADE;
    case kByCountry: return &t.COUNTRY;
    case kByWarranty: return &t.GARANT;
    default: return {};
  }
}

void GoodsGroupBand::apply(ReportLayout& layout, Byte grouping) const {
  const bool grouped = grouping != kNoGrouping;
  layout.setBreak(group, GoodsGroupBreak(grouping));
  layout.setBandHeight(header, grouped ? height : 0);
  layout.show(name, grouped);
}

Decimal BasisPrice(const KindPrice& price, Long basis) { return basis == kInRoubles ? price.kind : price.kindUe; }

bool PricedInUnits() { return Tovar().rec.VALUTA == 1; }

std::string GoodsPricePicture() {
  switch (SetUp().rec.SETPRICE) {
    case 1: return "@n-14.2b";
    case 2: return "@n-14.3b";
    default: return "@n-14.4b";
  }
}

EnterpriseHeading FetchEnterpriseHeading(Long number, Byte layout) {
  EnterpriseHeading h;
  auto& own = Clients2();
  auto& persons = Liza();
  own.clear();
  persons.clear();
  own.rec.NOMER = number;
  if (own.tryFetch(CL2::BY_NUMBER) != Status::Ok) {
    own.clear();
    return h;
  }
  const ClientsRecord& c = own.rec;
  h.requisites = Client2RequisitesLine(layout);
  if (!c.EMAIL_1.str().empty()) h.email = "E-mail: " + c.EMAIL_1.str();
  h.address = c.ADRESS.str();
  std::string phones;
  for (const std::string& phone : {c.PHONE_1.str(), c.PHONE_2.str()}) {
    if (phone.empty()) continue;
    if (!phones.empty()) phones += ", ";
    phones += phone;
  }
  if (!phones.empty()) h.phone = "тел.: " + phones;
  if (c.L0 == SetUp().rec.LNOPRINT) {
    h.directorShown = false;
    return h;
  }
  persons.rec.NUMBER = c.L0;
  if (persons.tryFetch(LIZ::BY_NUMBER) == Status::Ok) h.director = persons.rec.NAME;
  else persons.clear();
  return h;
}

ui::DropList& PriceBasisChoice(ReportRunWindow& w, const char* prompt, Long& basis) {
  auto& line = w.row();
  if (*prompt) line.prompt(prompt);
  auto& list = line.dropList(&basis, {{.text = "В рублях", .value = "1"},
                                      {.text = "В условных единицах", .value = "2"},
                                      {.text = "В УЕ - все товары", .value = "3"}},
                             {.name = "?PRICEBASIS", .width = 170});
  line.stretch();
  return list;
}

ui::Options& GroupingChoice(ReportRunWindow& w, Byte& grouping, Byte count, const char* country) {
  auto& options = w.options(" Группировка товаров ", &grouping, {.name = "?LOC:GR"});
  const char* texts[] = {"Нет", "По виду", "По складу", "По производителю", country, "По гарантийному сроку"};
  for (Byte i = 1; i <= count; ++i) options.radio(texts[i - 1], std::to_string(i));
  return options;
}

void DateChoice(ReportRunWindow& w, const char* prompt, Date& date) {
  auto& line = w.row();
  line.prompt(prompt);
  auto& entry = line.entry(&date, "d6.b", {.name = "?LOC:DATE"});
  auto& calendar = line.button("", {.name = "?CALENDAR", .tip = "Календарь", .icon = "calendar"});
  line.stretch();
  w.onAccepted(calendar, [&date, &entry] {
    if (Calendar(date)) entry.focus();
  });
}
