#include "reports/price_list_by_kinds.h"

#include "core/load_setup.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "directories/rates.h"
#include "platform/store/view_reader.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "reports/report_lines.h"
#include "shell/report_run.h"

using namespace report;

namespace {

constexpr Mil kWidth = 10950;
constexpr Mil kColumn = 990;                   // a price column
constexpr Mil kPrices = kWidth - 8 * kColumn;  // where the first one begins
constexpr Mil kUnit = 500;
constexpr Mil kNameRule = kPrices - kUnit;  // between name and unit, all eight used
constexpr Mil kHeadTop = 850, kHeadHeight = 480, kRow = 240;

Mil columnX(int column) { return kPrices + (column - 1) * kColumn; }

}  // namespace

PriceListByKinds::PriceListByKinds(std::string par1, std::string par2)
    : layout({.paper = kA4,
              .landscape = true,
              .left = 400,
              .top = 400,
              .right = 300,
              .bottom = 400,
              .font = FormFont(8)}),
      date(GetWorkDate()),
      source_(std::move(par1), std::move(par2)),
      client_(FetchEnterpriseHeading(SetUp().rec.PAY, 2).requisites),
      nameUeText_(GetCursUE(kCursTextChars)) {
  // The heading is the page header's; this band opens the first page, so
  // that a list without goods still prints it.
  layout.heading(1);
  Band& page = layout.pageHeader(kHeadTop + kHeadHeight);
  page.field(&client_, "s140", {0, 0, kWidth - 1600, 190},
             {.name = "LOC:CLINAME", .font = FormFont(8, true)});
  page.total(pageNumber(), "n~Лист ~_5", {kWidth - 1500, 0, 1500, 190},
             {.name = "PAGE", .align = Align::Right});
  page.field(&dates_, "s120", {0, 250, kWidth, 300}, {.name = "LOC:DATES", .font = FormFont(12, true)});
  nameUe_ = page.field(&nameUeText_, "s60", {0, 600, 6000, 190}, {.name = "LOC:NAMEUE"});
  const Font bold = FormFont(8, true);
  page.line({0, kHeadTop, kWidth, 0});
  page.line({0, kHeadTop + kHeadHeight, kWidth, 0});
  page.line({0, kHeadTop, 0, kHeadHeight});
  page.line({kWidth, kHeadTop, 0, kHeadHeight});
  nameHeadRule_ = page.line({kNameRule, kHeadTop, 0, kHeadHeight});
  nameHead_ = page.text("Наименование товара", {30, kHeadTop + 150, kNameRule - 60, 190},
                        {.font = bold, .align = Align::Center});
  unitHead_ = page.text("Ед.", {kNameRule + 30, kHeadTop + 150, kUnit - 60, 190},
                        {.font = bold, .align = Align::Center});
  for (int c = 1; c <= kColumns; ++c) {
    headRules_[c - 1] = page.line({columnX(c), kHeadTop, 0, kHeadHeight});
    page.wrap(&titles_[c - 1], {columnX(c) + 20, kHeadTop + 30, kColumn - 40, 150},
              {.name = "LOC:TITLE_" + std::to_string(c), .font = FormFont(7, true), .align = Align::Center});
  }

  group_.group = layout.group();
  group_.height = 280;
  Band& groupHead = layout.groupHeader(group_.group, group_.height);
  group_.header = groupHead.id();
  group_.name = groupHead.field(&breakName_, "s40", {0, 50, 5000, 200},
                                {.name = "LOC:BREAKNAME", .font = FormFont(9, true)});

  Band& row = layout.detail(kRow);
  name_ = row.wrap(&Tovar().rec.NAME, {30, kGridTop, kNameRule - 60, kGridLine}, {.name = "TOV:NAME"});
  unit_ = row.field(&Ediniza().rec.NAME, "s3", {kNameRule + 30, kGridTop, kUnit - 60, kGridLine},
                    {.name = "EDI:NAME", .align = Align::Center});
  std::vector<int> rules = {row.line({0, 0, 0, kRow}), row.line({kWidth, 0, 0, kRow})};
  nameRule_ = row.line({kNameRule, 0, 0, kRow});
  rules.push_back(nameRule_);
  for (int c = 1; c <= kColumns; ++c) {
    rowRules_[c - 1] = row.line({columnX(c), 0, 0, kRow});
    rules.push_back(rowRules_[c - 1]);
    prices_[c - 1] =
        row.field(&p_[c - 1], GoodsPricePicture(), {columnX(c) + 30, kGridTop, kColumn - 60, kGridLine},
                  {.name = "LOC:P" + std::to_string(c)});
  }
  grid_ = std::make_unique<LineGrid>(layout, row, name_, rules, row.line({0, kRow, kWidth, 0}));
  detail_ = row.id();
}

void PriceListByKinds::chooseFirst() {
  chosen.clear();
  auto& kinds = VidPrice();
  ViewReader view(kinds.file());
  view.order(VPR::BY_WORK);
  while (chosen.size() < size_t(kColumns) && view.next() && kinds.rec.CLOSE == 0)
    chosen.insert(kinds.rec.PRIORITET);
}

bool PriceListByKinds::toggle(Long kind) {
  if (chosen.erase(kind) > 0) return true;
  if (chosen.size() >= size_t(kColumns)) return false;
  chosen.insert(kind);
  return true;
}

bool PriceListByKinds::prepare() {
  source_.grouping = grouping;
  source_.also = basis == kInUnits ? std::function<bool()>(PricedInUnits) : nullptr;
  group_.apply(layout, grouping);
  dates_ = "Прайс лист по видам цен на " + DateText(date) + " г. " +
           (basis == kInRoubles ? "(в рублях)" : "(в УЕ расчета)");
  // The chosen kinds in the rightmost columns; one gone or closed since
  // leaves its place at the right end empty.
  columns_.clear();
  int column = kColumns - int(chosen.size());
  for (std::string& t : titles_) t.clear();
  auto& kinds = VidPrice();
  for (Long kind : chosen) {
    kinds.clear();
    kinds.rec.PRIORITET = kind;
    // A kind that could not be read (told) is not one gone: the list would
    // be printed without its column.
    const Status found = kinds.fetch(VPR::BY_PRIORITET);
    if (found != Status::Ok && found != Status::NotFound) return false;
    if (found != Status::Ok || kinds.rec.CLOSE != 0) continue;
    ++column;
    columns_.push_back({column, kinds.rec.FORMULA.str()});
    titles_[column - 1] = kinds.rec.NAME.str();
    if (column == kColumns) break;
  }
  layout.show(nameUe_, basis != kInRoubles);
  for (int id : prices_) layout.setPicture(id, GoodsPricePicture());
  // The name and the unit end where the first used column begins.
  const int unused = kColumns - std::max(1, int(chosen.size()));
  const Mil shift = unused * kColumn;
  for (int c = 1; c <= kColumns; ++c) {
    layout.show(headRules_[c - 1], c > unused);
    layout.show(rowRules_[c - 1], c > unused);
  }
  const Rect unitRect = layout.control(unit_).rect, unitHeadRect = layout.control(unitHead_).rect;
  layout.move(unit_, kNameRule + 30 + shift, unitRect.y);
  layout.move(unitHead_, kNameRule + 30 + shift, unitHeadRect.y);
  layout.move(nameRule_, kNameRule + shift, 0);
  layout.move(nameHeadRule_, kNameRule + shift, kHeadTop);
  layout.resize(name_, kNameRule - 60 + shift, layout.control(name_).rect.height);
  layout.resize(nameHead_, kNameRule - 60 + shift, layout.control(nameHead_).rect.height);
  return true;
}

bool PriceListByKinds::record(ReportEngine& engine) {
  breakName_ = GoodsGroupName(grouping);
  for (Decimal& p : p_) p = Decimal();
  for (const Column& c : columns_)
    p_[c.number - 1] = BasisPrice(CalcPriceVid(c.formula, basis == kAllInUnits), basis);
  grid_->fit();
  engine.print(detail_);
  return true;
}

void Report_PriceV(const GoodsSelection& selection) {
  ReportRun report({.title = "Прайс-лист по видам цен",
                    .shortTitle = "Прайс - лист по видам цен",
                    .procedure = "Report_PriceV"});
  if (report.cancelled()) return;
  GoodsReportTables tables;
  LoadSetUp();
  PriceListByKinds list(BuildPar1(selection, kPar1Long), BuildPar2(selection));
  list.chooseFirst();
  Byte refresh = 0;
  std::unique_ptr<ui::BrowseListManager> kinds;
  report.run(list.layout, list.source(), [&](ReportEngine& e) { return list.record(e); },
             {.controls =
                  [&](ReportRunWindow& w) {
                    DateChoice(w, "Прайс-лист от:", list.date);
                    PriceBasisChoice(w, "Цены", list.basis);
                    GroupingChoice(w, list.grouping, 5, "По стране");
                    auto& group = w.group(" Виды цен на товары ");
                    auto& vid = VidPrice();
                    kinds = std::make_unique<ui::BrowseListManager>(
                        w, vid, nullptr,
                        std::vector<ui::BrowseColumn>{
                            {.title = "Наименование", .field = VPR::NAME, .picture = "s40", .width = 220}},
                        std::vector<ui::BrowseOrder>{
                            {.key = VPR::BY_WORK, .fixed = 1, .range = [&vid] { vid.rec.CLOSE = 0; }}},
                        ui::ControlOptions{.name = "?LIST"}, &group);
                    kinds->onRow([&list, &vid](ui::Row& row) {
                      if (list.chosen.count(vid.rec.PRIORITET)) row.cells[0].icon = "emblem-default";
                    });
                    kinds->watch(&refresh);
                    auto& buttons = group.row();
                    auto& choose =
                        buttons.button("Выбрать (пробел)", {.name = "?CHOOSE", .icon = "emblem-default"});
                    auto& none = buttons.button("Отменить", {.name = "?NONE", .icon = "edit-clear"});
                    auto& all = buttons.button("Выбрать все", {.name = "?ALL", .icon = "edit-select-all"});
                    kinds->popupItem("Выбрать (пробел)", choose);
                    kinds->popupSeparator();
                    kinds->popupItem("Выбрать все", all);
                    kinds->popupItem("Отменить", none);
                    // The list lives no longer than its window.
                    w.onClosed([&kinds] { kinds.reset(); });
                    kinds->afterReload([&kinds, buttons = std::vector<ui::Control*>{&choose, &none, &all}] {
                      for (ui::Control* b : buttons) b->enable(!kinds->empty());
                    });
                    auto changed = [&list, &refresh, &w] {
                      ToggleFlag(refresh);
                      if (ui::Control* start = w.pauseButton()) start->enable(!list.chosen.empty());
                    };
                    auto chooseCurrent = [&list, &kinds, &vid, changed] {
                      if (kinds->empty()) return;
                      if (!list.toggle(vid.rec.PRIORITET))
                        ui::message(" В отчете могут быть напечатаны не более 8 видов цен !", "Сообщение",
                                    ui::MessageIcon::Information);
                      changed();
                      kinds->list().focus();
                    };
                    w.onAccepted(choose, chooseCurrent);
                    // Space and a double click choose and step down, so kinds are chosen in a run.
                    auto chooseAndStep = [&kinds, chooseCurrent] {
                      chooseCurrent();
                      kinds->move(toolbar::Down);
                    };
                    w.onAccepted(kinds->list(), chooseAndStep);
                    w.onAlertKey(key::Space, chooseAndStep);
                    w.onAccepted(none, [&list, &kinds, changed] {
                      list.chosen.clear();
                      changed();
                      kinds->list().focus();
                    });
                    w.onAccepted(all, [&list, changed] {
                      list.chooseFirst();
                      changed();
                    });
                  },
              .prepare = [&](ReportRunWindow&) { return list.prepare(); }});
}
