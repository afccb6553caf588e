#pragma once
// What the lists of payment documents (bank statements, debts, cash orders,
// payment orders) do alike: the period above the list with its calendars,
// weekends in the day column, the tabs' totals, and the commands on the
// highlighted document (its mark, its copy, the posting key, its
// counterparty's card). Each list keeps its own columns, tabs, sums and
// posting.

#include <functional>

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/store/table_access.h"
#include "platform/ui/browse_list.h"

// The period row: "Период с" [start] [calendar] "по" [end] [calendar].
struct PeriodNames {
  const char* fromPrompt;
  const char* from;
  const char* toPrompt;
  const char* to;
  int width;
  const char* calendarIcon = "x-office-calendar";
  // Spin boxes stepping a day at a time over `days` in place of entries
  // (as wide as their dates: `width` is the entries').
  bool spin = false;
  ui::Range days = {};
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
void OnTotals(ui::BrowseListManager& list, ui::Control& box, Byte& flag, Decimal& total, const TotalSkips& skips,
              TotalWalk walk, std::function<void(Decimal& total)> balance = {});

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

 private:
  ui::BrowseListManager& list_;
  TableAccessBase& table_;
  const Long& number_;
  Byte& refresh_;
};
