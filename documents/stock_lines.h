#pragma once
// The lines of a stock document on the third tab of its form: the list of
// its Spisok lines with the commands on them, and the recount of the
// document's totals at every reload.

#include <memory>

#include "platform/runtime/text.h"

namespace ui {
class Container;
class RecordForm;
}  // namespace ui

class DocumentLines {
 public:
  // The list of the lines of the document in the thread's Shet buffer, on
  // `tab` of `form`; viewing shows the lines and lets only "Просмотр" act.
  DocumentLines(ui::RecordForm& form, ui::Container& tab, Long& priceKind, bool viewing);
  ~DocumentLines();
  DocumentLines(const DocumentLines&) = delete;
  DocumentLines& operator=(const DocumentLines&) = delete;

  // Whether a command wrote lines since the form opened.
  bool wrote() const;
  // Gives the list the focus.
  void focus();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Renumbers the lines of the document in the Shet buffer 1, 2, 3 … in the
// order of `kind`: 1 name, 2 quantity, 3 line total, 4 the old number (any
// other kind keeps the key order). Runs inside the caller's transaction; a
// failed update sets `error` and the rest go on. Toggles `reload`.
void ReNumSpisok(Byte kind, Byte& reload, Byte& error);
// The same in a transaction of its own, rolled back when a line failed.
void ReNumSpisokTrans(Byte kind, Byte& reload);
// Swaps the number of the line in the Spisok buffer with its neighbour's
// (direction 1 up, 2 down), refusing documents with unnumbered lines or
// repeated numbers or fewer than two lines. Toggles `reload` once the
// document passed the checks.
void MoveDocumentLine(Byte direction, Byte& reload);

// Counts the totals and line count of the stored document `number` from
// its stored lines and writes them, in one transaction; false when it
// could not (the user was told).
bool RecountStoredTotals(Long number);
// Removes the stored document `number` with all its lines in one
// transaction; false when it could not (the user was told).
bool RemoveDocumentWithLines(Long number);
