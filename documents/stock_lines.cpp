#include "documents/stock_lines.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "core/fetch_by_number.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "documents/goods_picking.h"
#include "core/later_procedures.h"
#include "documents/line_form.h"
#include "documents/rules/line_arithmetic.h"
#include "platform/runtime/codepage.h"
#include "platform/store/transaction.h"
#include "platform/store/view_reader.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/events.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/record_form.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kFailed = " Не удалось выполнить операцию !";
constexpr uint32_t kUnboundText = 0x0000ff;      // red
constexpr uint32_t kUnboundSelected = 0x00ffff;  // yellow on the selection
constexpr int kNameColumn = 1;

std::string quantityPicture(Byte setKolvo) {
  switch (setKolvo) {
    case 1: return "n15b";
    case 2: return "n15.1b";
    case 3: return "n15.2b";
    default: return "n15.3b";
  }
}

std::string pricePicture(Byte setPrice) {
  switch (setPrice) {
    case 1: return "n-_20.2b";
    case 2: return "n-_20.3b";
    default: return "n-_20.4b";
  }
}

// Walks the stored lines of document `number` in line-number order through
// the thread's Spisok file, the buffer holding each in turn; false when a
// read failed. The caller keeps the buffer it needs.
template <class F>
bool forEachLine(Long number, F&& f) {
  auto& spisok = Spisok();
  TableFile& file = spisok.file();
  spisok.clear();
  spisok.rec.NUMBER = number;
  file.setOrder(SPI::BY_NUMBER);
  file.setRange(1);
  Status s;
  while ((s = file.next()) == Status::Ok)
    if (!f()) break;
  file.clearRange();
  return s == Status::Ok || s == Status::EndOfFile;
}

// One write over every line of the document in a transaction of 5 seconds;
// `change` returns false for a failed write.
void writeAllLines(Long number, const std::function<bool()>& change) {
  auto& spisok = Spisok();
  const SpisokRecord kept = spisok.rec;
  {
    Transaction tx({&spisok.file()}, 5s);
    if (!tx.started()) {
      Tell(NoAccessText());
    } else {
      bool ok = true;
      if (!forEachLine(number, [&] { return ok = change(); }) || !ok || tx.commit() != Status::Ok) {
        tx.rollback();
        Tell(kFailed);
      }
    }
  }
  spisok.rec = kept;
}

}  // namespace

struct DocumentLines::State {
  State(ui::RecordForm& f, ui::Container& tab, Long& kind, bool view);

  void recount();
  void afterReload();
  void written() {
    wrote = true;
    ToggleFlag(reload);
  }
  int openLineForm(int request);
  void pressForKey(const Event& e);
  void pickGoods();
  void copyLine();
  void viewLine();
  void viewGoodsCard();
  void deleteAllLines();
  void unbindAllLines();
  void renumberLines(Byte kind);
  void moveLine(Byte direction);

  ui::RecordForm& form;
  Long& priceKind;
  const bool viewing;
  ShetRecord& d = Shet().rec;
  Table<SpisokRecord>& spisok = Spisok();
  Byte reload = 0;
  bool wrote = false;
  // The goods picking's remembered quantity, from one picking to the next.
  Byte remember = 0;
  Decimal remembered;
  Decimal quantity;
  ui::BrowseListManager list;
  ui::HeaderSorter sorter;
  ui::ColumnAutoSizer sizer;
  ui::ColumnLayoutManager layouts;
  ui::Control *out, *copy, *viewGoods, *deleteAll, *renumber, *insert, *change, *remove, *view, *byName,
      *byQuantity, *bySum, *up, *down, *unbind;
};

DocumentLines::State::State(ui::RecordForm& f, ui::Container& tab, Long& kind, bool view)
    : form(f),
      priceKind(kind),
      viewing(view),
      list(f, Spisok(), &Spisok().relations(),
           {{.title = "№", .field = SPI::NPP, .picture = "n_5b", .width = 24, .align = ui::Align::Right},
            {.title = "Наименование", .field = SPI::NAME, .picture = "s120", .width = 200},
            {.title = "Ед.", .field = SPI::EDINIZA, .picture = "s3", .width = 20},
            {.title = "Кол-во",
             .field = SPI::KOLVO,
             .picture = quantityPicture(SetUp().rec.SETKOLVO),
             .width = 50,
             .align = ui::Align::Right},
            {.title = "Цена",
             .field = SPI::PRICE,
             .picture = pricePicture(SetUp().rec.SETPRICE),
             .width = 60,
             .align = ui::Align::Right},
            {.title = "Сумма",
             .field = SPI::VSEGONDS,
             .picture = "n-18.2b",
             .width = 60,
             .align = ui::Align::Right},
            {.title = "Сумма НДС",
             .field = SPI::SUM_NDS,
             .picture = "n-18.2b",
             .width = 50,
             .align = ui::Align::Right},
            {.title = "Страна", .field = SPI::COUNTRY, .picture = "s30", .width = 50},
            {.title = "№ ГТД", .field = SPI::TD, .picture = "s30", .width = 50},
            {.title = "Маркировка", .field = SPI::OKDP, .picture = "s30", .width = 50}},
           {{.key = SPI::BY_NUMBER, .fixed = 1, .range = [this] { spisok.rec.NUMBER = d.NUMBER; }}},
           {.name = "?LIST", .height = view ? 134 : 120}, &tab),
      sorter(list, {.key = "Form_Sclad"}),
      sizer(list),
      layouts(list, {.procedure = "Form_Sclad"}) {}

// The document's totals and line count from its lines, into the Shet
// buffer, each time the list reloads; a failed read stores nothing.
void DocumentLines::State::recount() {
  const SpisokRecord kept = spisok.rec;
  ShetRecord totals = d;
  SumNDS(totals, {}, 1);
  Decimal counted;
  ViewReader lines(spisok.file());
  spisok.clear();
  spisok.rec.NUMBER = d.NUMBER;
  lines.order(SPI::BY_NUMBER).range(1);
  bool ok = lines.open() == Status::Ok;
  while (ok && lines.next()) {
    SumNDS(totals, spisok.rec, 2);
    if (Decimal(spisok.rec.KOLVO).sign() > 0) counted += Decimal(spisok.rec.KOLVO);
  }
  ok = ok && (lines.status() == Status::Ok || lines.status() == Status::EndOfFile);
  spisok.rec = kept;
  if (!ok) return;
  d.S1 = Decimal(totals.S1);
  d.S2 = Decimal(totals.S2);
  d.S3 = Decimal(totals.S3);
  d.S4 = Decimal(totals.S4);
  d.S5 = Decimal(totals.S5);
  d.S6 = Decimal(totals.S6);
  d.CALCREC = totals.CALCREC;
  quantity = counted.rounded(3);
}

void DocumentLines::State::afterReload() {
  recount();
  const bool any = !list.empty();
  if (viewing) {
    view->enable(any);
    return;
  }
  for (ui::Control* c : {view, renumber, byName, byQuantity, bySum, up, down}) c->enable(any);
  viewGoods->enable(any && bool(Later().Form_Tovar));
  for (ui::Control* c : {copy, deleteAll, unbind}) c->enable(any);
}

DocumentLines::DocumentLines(ui::RecordForm& form, ui::Container& tab, Long& priceKind, bool viewing)
    : s_(std::make_unique<State>(form, tab, priceKind, viewing)) {
  State& s = *s_;
  ShetRecord& d = s.d;
  auto& list = s.list;

  auto& totals = tab.row();
  totals.prompt("Сумма:");
  totals.text(&d.S1, "n-20.2~ руб.~b", {.name = "?SHE:S1"});
  totals.prompt("Кол-во:");
  totals.text(&s.quantity, quantityPicture(SetUp().rec.SETKOLVO), {.name = "?LOC:K"});
  totals.stretch();

  auto& commands = tab.row();
  s.out = &commands.button("Выписать [+]",
                           {.name = "?OUT", .tip = "Выписать несколько позиций", .icon = "list-add"});
  s.copy = &commands.button("Копия",
                            {.name = "?COPY", .tip = "Сделать копию текущей строки", .icon = "edit-copy"});
  s.viewGoods = &commands.button("Товар", {.name = "?VIEWTOVAR", .icon = "package-x-generic"});
  s.deleteAll = &commands.button("Удалить все [-]", {.name = "?DELALL", .icon = "edit-delete"});
  commands.stretch();
  s.renumber = &commands.button("Перенумерация позиций", {.name = "?SORT0"});
  auto& updates = tab.row();
  s.insert = &updates.button("Добавить\t[Insert]", {.name = "?INSERT", .tip = "Новая запись"});
  s.change = &updates.button("Изменить\t[Ctrl+Enter]", {.name = "?CHANGE", .tip = "Изменить запись"});
  s.remove = &updates.button("Удалить\t[Delete]", {.name = "?DELETE", .tip = "Удалить запись"});
  s.view = &updates.button("Просмотр\t[Shift+Enter]", {.name = "?VIEW"});
  updates.stretch();
  auto& orders = tab.row();
  s.byName = &orders.button("Сортировка по наименованию", {.name = "?SORT1"});
  s.byQuantity = &orders.button("Сортировка по количеству", {.name = "?SORT2"});
  s.bySum = &orders.button("Сортировка по сумме", {.name = "?SORT3"});
  orders.stretch();
  auto& moves = tab.row();
  s.up = &moves.button("На строку вверх   [Shift+Up]", {.name = "?UP", .icon = "go-up"});
  s.down = &moves.button("На строку вниз     [Shift+Down]", {.name = "?DOWN", .icon = "go-down"});
  moves.stretch();
  s.unbind = &moves.button("Сбросить привязку к товару", {.name = "?DELTOVAR"});

  // Viewing, the update buttons stay in their place, greyed.
  if (viewing) list.updateButtons(nullptr, nullptr, nullptr, {.viewOnly = true});
  else list.updateButtons(s.insert, s.change, s.remove);
  list.setForm([&s](int request) { return s.openLineForm(request); });
  list.onPrime([&s](bool) { s.spisok.rec.NUMBER = s.d.NUMBER; });
  list.onRow([&s](ui::Row& row) {
    if (s.spisok.rec.TOVAR != 0) return;
    row.cells[kNameColumn].color = kUnboundText;
    row.cells[kNameColumn].selectedColor = kUnboundSelected;
  });
  list.headerSort();
  list.watch(&s.reload);
  list.afterReload([&s] { s.afterReload(); });
  list.popupSeparator();
  list.popupItem("Выписать [+]", *s.out);
  list.popupSeparator();
  list.popupItem("Копия", *s.copy);
  list.popupItem("Удалить все [-]", *s.deleteAll);
  list.popupSeparator();
  list.popupItem("Товар", *s.viewGoods);
  list.popupItem("Сбросить привязку к товару", *s.unbind);
  list.popupSeparator();
  list.popupItem("Перенумерация позиций", *s.renumber);
  list.popupItem("Сортировка по наименованию", *s.byName);
  list.popupItem("Сортировка по количеству", *s.byQuantity);
  list.popupItem("Сортировка по сумме", *s.bySum);
  list.popupSeparator();
  list.popupItem("На строку вверх", *s.up);
  list.popupItem("На строку вниз", *s.down);

  if (viewing) {
    for (ui::Control* c : {s.out, s.copy, s.viewGoods, s.deleteAll}) c->hide();
    for (ui::Control* c : {s.out, s.copy, s.viewGoods, s.deleteAll, s.renumber, s.insert, s.change, s.remove,
                           s.byName, s.byQuantity, s.bySum, s.up, s.down, s.unbind})
      c->disable();
  }

  // The lines' own keys, on the list alone so that the keypad's plus still
  // opens the calendar and calculator of the header's fields.
  for (int k : {key::Shift | key::Up, key::Shift | key::Down, key::KeypadPlus, key::KeypadMinus})
    form.alertKey(k);
  form.onFieldEvent(list.list(), event::AlertKey, [&s](const Event& e) { s.pressForKey(e); });

  form.onAccepted(*s.out, [&s] { s.pickGoods(); });
  form.onAccepted(*s.copy, [&s] { s.copyLine(); });
  form.onAccepted(*s.view, [&s] { s.viewLine(); });
  form.onAccepted(*s.viewGoods, [&s] { s.viewGoodsCard(); });
  form.onAccepted(*s.deleteAll, [&s] { s.deleteAllLines(); });
  form.onAccepted(*s.unbind, [&s] { s.unbindAllLines(); });
  const std::pair<ui::Control*, Byte> renumbering[] = {
      {s.renumber, 4}, {s.byName, 1}, {s.byQuantity, 2}, {s.bySum, 3}};
  for (auto [button, kind] : renumbering) form.onAccepted(*button, [&s, kind] { s.renumberLines(kind); });
  form.onAccepted(*s.up, [&s] { s.moveLine(1); });
  form.onAccepted(*s.down, [&s] { s.moveLine(2); });
}

// A line's form prices a goods item by the document's price kind.
int DocumentLines::State::openLineForm(int request) {
  const int response = ui::callProcedure([this] { Form_Spisok(priceKind); }, request);
  if (response == ui::response::Completed) wrote = true;
  return response;
}

void DocumentLines::State::pressForKey(const Event& e) {
  ui::Control* target = e.param == (key::Shift | key::Up)     ? up
                        : e.param == (key::Shift | key::Down) ? down
                        : e.param == key::KeypadPlus          ? out
                        : e.param == key::KeypadMinus         ? deleteAll
                                                              : nullptr;
  if (target && target->enabled() && !target->hidden()) form.post(event::Accepted, target->id());
}

// Many goods items at once, from the picking window.
void DocumentLines::State::pickGoods() {
  const Byte before = reload;
  Browse_TLoad(reload, priceKind, remember, remembered);
  if (reload != before) wrote = true;
  list.list().focus();
}

// A copy of an unposted line of an unposted document.
void DocumentLines::State::copyLine() {
  if (!list.empty() && spisok.rec.D_MOVE.isNull() && d.SPISANO == 0) list.insert(/*keepBuffer=*/true);
  list.list().focus();
}

void DocumentLines::State::viewLine() {
  if (list.empty()) return;
  ui::callProcedure([this] { Form_Spisok(priceKind); }, ui::request::View);
  list.list().focus();
}

void DocumentLines::State::viewGoodsCard() {
  if (spisok.rec.TOVAR == 0) {
    Tell(" Указанная позиция документа не связана с карточкой товара !");
  } else {
    auto& goods = Tovar();
    if (FetchByNumber(goods, spisok.rec.TOVAR) != Status::Ok) Tell(" Невозможно считать карточку товара !");
    else ui::callProcedure(Later().Form_Tovar, ui::request::View);
  }
  list.list().focus();
}

void DocumentLines::State::deleteAllLines() {
  if (!Ask(" Удалить все позиции из содержания документа ?")) return;
  writeAllLines(d.NUMBER, [this] { return spisok.file().erase() == Status::Ok; });
  written();
  list.list().focus();
}

// Every line becomes free text.
void DocumentLines::State::unbindAllLines() {
  if (!Ask("Сбросить привязку всех позиций складского документа к товарам на складе ?")) return;
  writeAllLines(d.NUMBER, [this] {
    if (spisok.rec.TOVAR == 0) return true;
    spisok.rec.TOVAR = 0;
    return spisok.file().put() == Status::Ok;
  });
  written();
}

void DocumentLines::State::renumberLines(Byte kind) {
  ReNumSpisokTrans(kind, reload);
  wrote = true;
}

void DocumentLines::State::moveLine(Byte direction) {
  MoveDocumentLine(direction, reload);
  wrote = true;
}

DocumentLines::~DocumentLines() = default;

bool DocumentLines::wrote() const { return s_->wrote; }

void DocumentLines::focus() { s_->list.list().focus(); }

void ReNumSpisok(Byte kind, Byte& reload, Byte& error) {
  struct Entry {
    std::string name;
    Decimal quantity, total;
    Long number;
    int64_t id;
  };
  std::vector<Entry> entries;
  auto& spisok = Spisok();
  const SpisokRecord& l = spisok.rec;
  if (!forEachLine(Shet().rec.NUMBER, [&] {
        entries.push_back(
            {std::string(utf8Left(l.NAME.str(), 80)), l.KOLVO, l.VSEGONDS, l.NPP, spisok.file().heldId()});
        return true;
      }))
    error = 1;
  auto by = [&](auto less) { std::stable_sort(entries.begin(), entries.end(), less); };
  switch (kind) {
    case 1: by([](const Entry& a, const Entry& b) { return collateRu(a.name, b.name) < 0; }); break;
    case 2: by([](const Entry& a, const Entry& b) { return a.quantity < b.quantity; }); break;
    case 3: by([](const Entry& a, const Entry& b) { return a.total < b.total; }); break;
    case 4: by([](const Entry& a, const Entry& b) { return a.number < b.number; }); break;
    default: break;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const Long n = Long(i + 1);
    if (spisok.file().getById(entries[i].id) != Status::Ok) {
      error = 1;
      continue;
    }
    if (spisok.rec.NPP == n) continue;
    spisok.rec.NPP = n;
    if (spisok.file().put() != Status::Ok) error = 1;
  }
  ToggleFlag(reload);
}

void ReNumSpisokTrans(Byte kind, Byte& reload) {
  auto& spisok = Spisok();
  const SpisokRecord kept = spisok.rec;
  Transaction tx({&spisok.file()}, 1s);
  if (!tx.started()) return Tell(NoAccessText());
  Byte error = 0;
  ReNumSpisok(kind, reload, error);
  if (error != 0 || tx.commit() != Status::Ok) tx.rollback();
  spisok.rec = kept;
}

void MoveDocumentLine(Byte direction, Byte& reload) {
  auto& spisok = Spisok();
  const SpisokRecord kept = spisok.rec;
  const Long number = Shet().rec.NUMBER;
  const Long moved = kept.NPP;
  std::vector<Long> numbers;
  std::set<Long> seen;
  const char* refusal = nullptr;
  forEachLine(number, [&] {
    const Long n = spisok.rec.NPP;
    if (n == 0) {
      refusal = " Операция перемещения строк выполняется| только в полностью пронумерованном содержании !";
      return false;
    }
    if (!seen.insert(n).second) {
      refusal =
          " Операция перемещения строк выполняется| только если все строки содержания имеют| уникальные "
          "номера !";
      return false;
    }
    numbers.push_back(n);
    return true;
  });
  spisok.rec = kept;
  if (refusal) return Tell(refusal);
  if (numbers.size() < 2)
    return Tell(" Операция перемещения строк выполняется| только для 2 и более строк содержания !");
  auto at = std::find(numbers.begin(), numbers.end(), moved);
  Long target = 0;
  if (at != numbers.end()) {
    if (direction == 1 && at != numbers.begin()) target = *(at - 1);
    if (direction == 2 && at + 1 != numbers.end()) target = *(at + 1);
  }
  if (target != 0) {
    Transaction tx({&spisok.file()}, 1s);
    if (!tx.started()) {
      Tell(NoAccessText());
    } else {
      auto renumber = [&](Long from, Long to) {
        spisok.clear();
        spisok.rec.NUMBER = number;
        spisok.rec.NPP = from;
        if (spisok.file().get(SPI::BY_NUMBER) != Status::Ok) return false;
        spisok.rec.NPP = to;
        return spisok.file().put() == Status::Ok;
      };
      if (!renumber(moved, -1) || !renumber(target, moved) || !renumber(-1, target) ||
          tx.commit() != Status::Ok)
        tx.rollback();
    }
    spisok.rec = kept;
  }
  ToggleFlag(reload);
}

bool RecountStoredTotals(Long number) {
  auto& stored = Shet2();
  auto& spisok = Spisok();
  const SpisokRecord kept = spisok.rec;
  Transaction tx({&stored.file(), &spisok.file()}, 5s);
  if (!tx.started()) {
    Tell(NoAccessText());
    return false;
  }
  bool ok = FetchByNumber(stored, number) == Status::Ok;
  if (ok) {
    SumNDS(stored.rec, {}, 1);
    ok = forEachLine(number, [&] {
      SumNDS(stored.rec, spisok.rec, 2);
      return true;
    });
  }
  spisok.rec = kept;
  ok = ok && !TotalsOverflow(stored.rec) && stored.tryUpdate() == Status::Ok && tx.commit() == Status::Ok;
  if (!ok) {
    tx.rollback();
    Tell(kFailed);
  }
  return ok;
}

bool RemoveDocumentWithLines(Long number) {
  auto& shet = Shet();
  auto& spisok = Spisok();
  Transaction tx({&shet.file(), &spisok.file()}, 5s);
  if (!tx.started()) {
    Tell(NoAccessText());
    return false;
  }
  bool ok = forEachLine(number, [&] { return spisok.file().erase() == Status::Ok; });
  if (ok && shet.primed()) {
    ok = shet.cancelAutoInc() == Status::Ok;
  } else if (ok) {
    auto& stored = Shet2();
    // The document unread is not one gone: its lines would go without it.
    const Status found = LookUpByNumber(stored, number);
    if (found == Status::Ok) ok = stored.file().erase() == Status::Ok;
    else ok = found == Status::NotFound;
  }
  ok = ok && tx.commit() == Status::Ok;
  if (!ok) {
    tx.rollback();
    Tell(kFailed);
  }
  return ok;
}
