#include "reports/goods_list_reports.h"

#include <algorithm>

#include "core/fetch_by_number.h"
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
  return {&Tovar(),      &Ediniza(),  &TVid(), &Sclad(), &Made(), &Garant(),
          &TovarPrice(), &Clients2(), &Cuue(), &SetUp(), &Liza(), &VidPrice()};
}

}  // namespace

GoodsReportTables::GoodsReportTables() {
  for (TableAccessBase* t : reportTables())
    if (t->open() == Status::Ok) opened_.push_back(t);
}

GoodsReportTables::~GoodsReportTables() {
  for (TableAccessBase* t : opened_) t->close();
}

GoodsReportSource::GoodsReportSource(std::string par1, std::string par2)
    : par1_(std::move(par1)), par2_(std::move(par2)), selection_(ReadGoodsSelection(par1_, par2_)) {}

GoodsReportSource::~GoodsReportSource() = default;

namespace {

// The goods field a grouping by a partner goes by and its key (the field,
// then the name).
std::pair<int, int> groupKey(Byte grouping) {
  switch (grouping) {
    case kByKind: return {TOV::TVID, TOV::BY_TVID};
    case kByAttribute: return {TOV::SCLAD, TOV::BY_SCLAD};
    case kByMaker: return {TOV::MADE, TOV::BY_MADE};
    default: return {TOV::GARANT, TOV::BY_GARANT};
  }
}

// The name of the group numbered `number` (empty when there is none).
std::string partnerName(Byte grouping, Long number) {
  const auto name = [number](auto& table, int key) {
    table.clear();
    table.rec.NUMBER = number;
    const bool found = table.tryFetch(key) == Status::Ok;
    return found ? table.rec.NAME.str() : std::string();
  };
  switch (grouping) {
    case kByKind: return name(TVid(), TVI::BY_NUMBER);
    case kByAttribute: return name(Sclad(), SCL::BY_NUMBER);
    case kByMaker: return name(Made(), MAD::BY_NUMBER);
    default: return name(Garant(), GAR::BY_NUMBER);
  }
}

// Sets the group field of the Tovar buffer.
void setGroup(Byte grouping, Long number) {
  TovarRecord& t = Tovar().rec;
  switch (grouping) {
    case kByKind: t.TVID = number; break;
    case kByAttribute: t.SCLAD = number; break;
    case kByMaker: t.MADE = number; break;
    default: t.GARANT = number; break;
  }
}

bool groupedByPartner(Byte grouping) { return grouping != kNoGrouping && grouping != kByCountry; }

// The grouping whose key holds together the goods that the first of the
// selection's kind, attribute and maker switches that is on lets pass, and
// the number that switch compares with; no grouping when none is on.
std::pair<Byte, Long> switchedGroup(const GoodsSelection& s) {
  if (s.byKind) return {kByKind, s.kind};
  if (s.byAttribute) return {kByAttribute, s.attribute};
  if (s.byMaker) return {kByMaker, s.maker};
  return {kNoGrouping, 0};
}

}  // namespace

bool GoodsReportSource::open() {
  failed_ = false;
  groups_.clear();
  group_ = 0;
  passed_ = 0;
  auto& tovar = Tovar();
  total_ = only != 0 ? 1 : tovar.file().records();
  if (only == 0 && groupedByPartner(grouping)) {
    // The groups the goods name, told by the store in one pass without
    // reading the goods, put in the order of their names; a group's goods
    // kept together even when two groups share a name.
    std::vector<TableFile::FieldSums> numbers;
    tovar.file().setOrder(-1);
    if (tovar.file().sumsInRange(TOV::PRICE, {groupKey(grouping).first}, numbers) != Status::Ok) {
      failed_ = true;
      return false;
    }
    std::vector<std::pair<std::string, Long>> named;
    for (const TableFile::FieldSums& n : numbers)
      named.push_back({partnerName(grouping, Long(n.values[0])), Long(n.values[0])});
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
      if (const int c = collateRu(a.first, b.first); c != 0) return c < 0;
      return a.second < b.second;
    });
    for (const auto& [name, number] : named) groups_.push_back(number);
    if (groups_.empty()) groups_.push_back(0);  // a view that finds nothing
  }
  if (!openView()) return false;
  // The progress goes by the goods the view's range holds.
  if (only == 0 && grouping == kNoGrouping && switchedGroup(selection_).first != kNoGrouping)
    total_ = view_->primary().recordsInRange();
  return true;
}

// The view of the goods to read now: the whole selection, or the next group.
bool GoodsReportSource::openView() {
  if (view_) passed_ += view_->passed();
  view_ = std::make_unique<ViewReader>(Tovar().file());
  auto& tovar = Tovar();
  if (only != 0) {
    tovar.clear();
    tovar.rec.NUMBER = only;
    view_->order(TOV::BY_NUMBER).range(1);
  } else if (grouping == kByCountry) {
    view_->orderBy({{TOV::COUNTRY}, {TOV::NAME}});
  } else if (groupedByPartner(grouping)) {
    tovar.clear();
    setGroup(grouping, groups_[group_]);
    view_->order(groupKey(grouping).second).range(1);
  } else if (const auto [by, number] = switchedGroup(selection_); by != kNoGrouping) {
    // The goods of one kind, attribute or maker read by the key of that
    // field, their names in the same order, rather than every goods item by
    // name past the filter.
    tovar.clear();
    setGroup(by, number);
    view_->order(groupKey(by).second).range(1);
  } else {
    view_->order(TOV::BY_NAME);
  }
  view_->join(Ediniza().file(), EDI::BY_NUMBER, {TOV::ED})
      .join(TVid().file(), TVI::BY_NUMBER, {TOV::TVID})
      .join(Sclad().file(), SCL::BY_NUMBER, {TOV::SCLAD})
      .join(Made().file(), MAD::BY_NUMBER, {TOV::MADE})
      .join(Garant().file(), GAR::BY_NUMBER, {TOV::GARANT})
      .filter([this] { return FilterTovar(par1_, par2_) && (!also || also()); });
  if (!reads.empty()) {
    // What the selection's filter tests and the groups break on besides.
    std::vector<int> fields = reads;
    fields.insert(fields.end(), {TOV::NUMBER, TOV::TVID, TOV::SCLAD, TOV::MADE, TOV::GARANT, TOV::KOLVO,
                                 TOV::REZERV, TOV::MARK, TOV::USLUGA});
    if (grouping == kByCountry) fields.push_back(TOV::COUNTRY);
    view_->fields(Tovar().file(), fields)
        .fields(Ediniza().file(), {EDI::NAME})
        .fields(TVid().file(), {TVI::NAME})
        .fields(Sclad().file(), {SCL::NAME})
        .fields(Made().file(), {MAD::NAME})
        .fields(Garant().file(), {GAR::NAME});
  }
  if (view_->open() != Status::Ok) {
    failed_ = true;
    return false;
  }
  return true;
}

bool GoodsReportSource::next() {
  if (failed_ || !view_) return false;
  for (;;) {
    if (view_->next()) return true;
    if (view_->status() != Status::Ok && view_->status() != Status::EndOfFile) {
      failed_ = true;
      return false;
    }
    if (!groupedByPartner(grouping) || only != 0 || ++group_ >= groups_.size()) return false;
    if (!openView()) return false;
  }
}

void GoodsReportSource::close() { view_.reset(); }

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

Decimal BasisPrice(const KindPrice& price, Long basis) {
  return basis == kInRoubles ? price.kind : price.kindUe;
}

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
  persons.clear();
  if (FetchByNumber(own, number) != Status::Ok) {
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
  if (FetchByNumber(persons, c.L0) == Status::Ok) h.director = persons.rec.NAME;
  else persons.clear();
  return h;
}

ui::DropList& PriceBasisChoice(ReportRunWindow& w, const char* prompt, Long& basis) {
  auto& line = w.row();
  if (*prompt) line.prompt(prompt);
  auto& list = line.dropList(&basis,
                             {{.text = "В рублях", .value = "1"},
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
