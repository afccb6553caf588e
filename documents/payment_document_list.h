#pragma once
// What the lists of payment documents (bank statements, debts, cash orders,
// payment orders) do alike: the period above the list with its calendars,
// weekends in the day column, the tabs' totals, and the commands on the
// highlighted document (its mark, its copy, the posting key, its
// counterparty's card, the stock document it pays, its printed form). A list declares itself as a PaymentListFrame: its
// window, period, table, columns and tabs, the lines of its tabs, how a new
// document is primed and its popup; it keeps its own buttons, sums and
// posting.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/later_procedures.h"
#include "core/work_date.h"
#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/store/table_access.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"

// A tab's bounds on the date field `field` of the list's record `R`: the
// period from `start` to `end` as they stand at each reload.
template <class R>
std::function<void(void* low, void* high)> DatedBetween(Date R::*field, const Date& start, const Date& end) {
  return [field, &start, &end](void* low, void* high) {
    static_cast<R*>(low)->*field = start;
    static_cast<R*>(high)->*field = end;
  };
}

// The period row: "Период с" [start] [calendar] "по" [end] [calendar].
struct PeriodNames {
  const char* fromPrompt;
  const char* from;
  const char* toPrompt;
  const char* to;
  int width;
  const char* calendarIcon = "x-office-calendar";
  // Spin boxes stepping a day at a time over `*days` (any day where none)
  // in place of entries (as wide as their dates: `width` is the entries').
  // The range is read only while the row is made; held by pointer, the
  // names stay trivial to copy and destroy, where a range's vector inside
  // each list's description drew GCC's maybe-uninitialized warnings.
  bool spin = false;
  const ui::Range* days = nullptr;
};

class PeriodBar {
 public:
  // Made before the list, so that the row stands above it.
  PeriodBar(ui::WindowController& w, Date& start, Date& end, const PeriodNames& names);

  // A changed bound reloads the list: a start after the end is pulled back
  // to it, an end before the start pushed up to it. `pick` opens a calendar
  // on a bound, true when the period is to be taken again. The tab that
  // only locates an amount hides the period.
  void follow(ui::BrowseListManager& list, int amountTab, std::function<bool(Date&)> pick);

 private:
  void changed(bool start);

  ui::WindowController& w_;
  Date& start_;
  Date& end_;
  ui::BrowseListManager* list_ = nullptr;
  ui::Control* fromPrompt_;
  ui::Control* from_;
  ui::Control* fromCalendar_;
  ui::Control* toPrompt_;
  ui::Control* to_;
  ui::Control* toCalendar_;
};

// The amount tab's locator: "Сумма документа" and the amount sought, which
// is never the record's own (a post or a mark would write it back).
ui::Control& AmountLocator(ui::BrowseListManager& list, int tab, Decimal& sought, const char* promptName,
                           const char* name);

// Saturday and Sunday stand out in the day column, as on a calendar.
void PaintWeekend(ui::Row& row, int dayColumn);

// A payment's row: its mark on the number, a weekend on the day, the icon
// of its direction, posting and return on the amount.
struct PaymentColumns {
  int number, day, amount;
};
void PaintPayment(ui::Row& row, PaymentColumns columns, Byte mark, Byte posted, Byte back, Byte action);

// What an item of a tab's totals popup passes over ("Все", then the tab's
// two halves): the direction and the posting state.
struct TotalSkips {
  Byte direction[3];
  Byte posting[3];
};
// A posting state no document has: the totals that pass none over.
inline constexpr Byte kNoPosting = 137;
// The period's posted documents, its receipts, its expenses, its unposted
// documents.
inline constexpr TotalSkips kPostedTotals{{0, 1, 2}, {0, 0, 0}};
inline constexpr TotalSkips kReceiptTotals{{1, 1, 1}, {kNoPosting, 0, 1}};
inline constexpr TotalSkips kExpenseTotals{{2, 2, 2}, {kNoPosting, 0, 1}};
inline constexpr TotalSkips kUnpostedTotals{{0, 1, 2}, {1, 1, 1}};

// "Итого" at the end of a tab's line, and the total beside it where the
// total is shown rather than told (a `sumName`).
ui::Control& TotalsBox(ui::Group& line, Byte& flag, Decimal& total, const char* boxName, const char* sumName,
                       const char* tip = "");

// The popup of a tab's "Итого": "Все" and the tab's two halves (by
// direction where the tab holds both, else by posting) add up through
// `walk`, "Остаток" where offered through `balance`, "Отменить" clears the
// total; the box is cleared and the list shown again after.
using TotalWalk = std::function<void(Byte direction, Byte posting, Decimal& total)>;
void OnTotals(ui::BrowseListManager& list, ui::Control& box, Byte& flag, Decimal& total,
              const TotalSkips& skips, TotalWalk walk, std::function<void(Decimal& total)> balance = {});

// Flips a flag of the buffer's record where it is stored, and the list's
// refresh flag with it; a flag that could not be stored is flipped back,
// so that only a stored one shows.
void ToggleStored(TableAccessBase& table, Byte& flag, Byte& refresh);

// Opens the card of the counterparty `number` for a change: NotOpened (told
// why) when the document names none or the card cannot be read.
enum class CardResult { NotOpened, Unchanged, Changed };
CardResult OpenCounterpartyCard(Long number);

// The commands on the highlighted document of a list over `table`, whose
// record number is `number`; a list that is empty, or a row not yet read,
// has none.
class DocumentCommands {
 public:
  DocumentCommands(ui::BrowseListManager& list, TableAccessBase& table, const Long& number, Byte& refresh)
      : list_(list), table_(table), number_(number), refresh_(refresh) {}

  bool selected() const { return !list_.empty() && number_ != 0; }
  // The list again, the focus on it.
  void refreshed();
  // A choice of the tab's range shows the list again.
  void reloadOn(ui::Control& choice);

  // "Отметить": the record's mark.
  void markOn(ui::Control& label, Byte& mark);
  // "Копия": a new document primed from the highlighted one, or a plain
  // one when there is none.
  void copyOn(ui::Control& copy);
  // F12 presses the posting button, or tells that there is nothing to post.
  void postingKey(ui::Control& posting);
  // "Контрагент": the card of the counterparty the document names; a card
  // changed there refreshes the list.
  void cardOn(ui::Control& viewClient, const Long& counterparty);
  // The stock document `link` the payment pays, viewed in its form (while
  // the goods subsystem is there); the list shown again after (with the
  // focus, when `focus`).
  void stockDocumentOn(ui::Control& view, const Long& link, bool focus);
  // The document's printed `form` (while the printing subsystem has it),
  // started on a thread of its own with the document's record number.
  void printOn(ui::Control& print, PrintedForm form);

 private:
  ui::BrowseListManager& list_;
  TableAccessBase& table_;
  const Long& number_;
  Byte& refresh_;
};

// What a list of payment documents is: its window, the period above it,
// its table with its columns and tabs (the first the whole period, one
// only locating an amount), and how its columns are kept.
struct PaymentListDescription {
  std::string title;
  ui::WindowOptions window;  // its procedure also keys the sort and the columns kept
  Date& start;
  Date& end;
  PeriodNames period;
  TableAccessBase& table;
  TableRelationsBase* relations;
  const Long& number;  // the record's: none highlighted while it is 0
  std::vector<ui::BrowseColumn> columns;
  std::vector<ui::BrowseOrder> tabs;
  ui::ControlOptions list = {};
  bool autoSize = true;  // the columns sized to what they show
};

// The line under a tab: the choice of the tab's range, where it has one,
// then its "Итого" (its total shown beside it under a `sum` name, else
// told), whose popup adds up through `walk` (and `balance`, see OnTotals).
struct TabLine {
  int tab;
  Long* chosen = nullptr;
  std::vector<ui::Item> items = {};
  const char* choiceName = nullptr;
  int choiceWidth = 160;
  const char* box = nullptr;  // none: the line has no total
  const char* sum = nullptr;
  const char* tip = "";
  TotalSkips skips = kPostedTotals;
  TotalWalk walk = {};
  std::function<void(Decimal& total)> balance = {};
};

// How a new document reaches its form: `prime` sets what every new one
// holds, the highlighted one kept for a copy (`copy`) or not; `toForm` on
// the way to the form, where a plain one (no copy) is left for the form to
// fill in (year 0).
struct NewDocument {
  std::function<void(bool copy)> prime;
  std::function<void(bool copy)> toForm;
  std::function<void()> form;
};

// The commands of the list's popup after the framework's: posting, the
// copy (not while only viewing, unless `copyWhileViewing`), the mark; the
// printed form where there is one; the document; then `more`, computed as
// the popup opens.
struct PopupCommands {
  const char* postingText;
  ui::Control& posting;
  ui::Control& copy;
  ui::Control& label;
  const char* printText = nullptr;
  ui::Control* print = nullptr;
  const char* viewText = nullptr;
  ui::Control* view = nullptr;
  bool copyWhileViewing = false;
  std::function<std::vector<ui::PopupEntry>()> more = {};
};

// The tabs of a list whose documents go in or out, are posted or not and
// carry an activity kind (bank statements, debts): the period's, its
// receipts, its expenses, its unposted documents, those of the kind
// `chosen`, and the amount tab (sixth); by the keys of the record `R`.
struct PostedKindKeys {
  int byDate, byAction, byPosting, byKind, byAmount;
  int amount;  // the field the amount tab locates
};
template <class R>
std::vector<ui::BrowseOrder> PostedKindTabs(R& rec, const PostedKindKeys& k, const Date& start,
                                            const Date& end, const Long& chosen) {
  const auto period = DatedBetween(&R::DATEX, start, end);
  return {{.tab = "&1. За период", .key = k.byDate, .between = period},
          {.tab = "&2. Приход",
           .key = k.byAction,
           .fixed = 1,
           .range = [&rec] { rec.ACTIONX = 2; },
           .between = period},
          {.tab = "&3. Расход",
           .key = k.byAction,
           .fixed = 1,
           .range = [&rec] { rec.ACTIONX = 1; },
           .between = period},
          {.tab = "&4. Без проводки",
           .key = k.byPosting,
           .fixed = 1,
           .range = [&rec] { rec.PROVODKA = 0; },
           .between = period},
          {.tab = "&5. По виду деятельности",
           .key = k.byKind,
           .fixed = 1,
           .range = [&rec, &chosen] { rec.VID = chosen; },
           .between = period},
          {.tab = "&6. По сумме", .key = k.byAmount, .locator = k.amount}};
}
// How their new documents, in the buffer of the list's `table`, reach the
// form `form`: a copy is neither posted nor linked to the stock document it
// paid; a plain insert hands the form a year of 0, so that it fills in a new
// document (the year was the working date's only for numbering it).
template <class T>
NewDocument PostedKindNewDocuments(T& table, std::function<void()> form) {
  return {.prime =
              [&table](bool copy) {
                if (!copy) table.clear();
                table.rec.PROVODKA = 0;
                table.rec.MARK = 0;
                table.rec.SHET = 0;
                table.rec.YEAR = GetWorkDate().year();
              },
          .toForm =
              [&table](bool copy) {
                if (!copy) table.rec.YEAR = 0;
              },
          .form = std::move(form)};
}
// Their lines: tabs 1 to 4 show their totals of the period (the first with
// its `balance`, where offered), tab 5 chooses its kind and tells its
// posted documents' total through `kindTotal`.
std::vector<TabLine> PostedKindLines(TotalWalk periodTotal, TotalWalk kindTotal, Long& chosen,
                                     std::function<void(Decimal& total)> balance = {});

class PaymentListFrame {
 public:
  explicit PaymentListFrame(PaymentListDescription d);
  PaymentListFrame(const PaymentListFrame&) = delete;
  PaymentListFrame& operator=(const PaymentListFrame&) = delete;

  // The lines under the tabs, in the order given: the choices made, null
  // for a line without one. A choice shows the list again.
  std::vector<ui::DropList*> tabLines(std::vector<TabLine> lines);
  // The amount tab's locator, "Сумма документа" (see AmountLocator).
  void amountLocator(int tab, const char* promptName, const char* name);
  void newDocuments(NewDocument rules);
  void popup(PopupCommands c);
  // The form of the highlighted document, viewed; the list shown again
  // after (with the focus, when `focus`).
  void viewOn(ui::Control& view, std::function<void()> form, bool focus);
  // A popup entry pressing `button`, enabled as the button is.
  ui::PopupEntry pressing(const char* text, ui::Control& button);

  ui::WindowController w;
  Byte refresh = 0;  // the list's reload flag, flipped by whoever changes a row
  PeriodBar periodBar;
  ui::BrowseListManager list;
  DocumentCommands commands;

 private:
  ui::ControlResizer resizer_;
  ui::HeaderSorter sorter_;
  std::optional<ui::ColumnAutoSizer> sizer_;
  std::optional<ui::ColumnLayoutManager> layouts_;
  std::deque<Byte> flags_;
  std::deque<Decimal> totals_;
  // The amount tab's locator: never the record's own amount, which a post
  // or a mark would write back.
  Decimal sought_ = Decimal::fromUnits(0, 2);
  NewDocument rules_;
  bool copy_ = false;  // the document primed is a copy of the highlighted one
};
