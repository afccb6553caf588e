#pragma once
// The filters the registers and the analysis windows offer: a check box
// and the drop list it governs, over the activity kinds or the own
// enterprises; over the other counterparties or the goods, directories of
// any size, the chosen record's name and a button that picks it from the
// directory's own list.

#include <string>
#include <vector>

#include "documents/activity_kind_items.h"
#include "platform/store/schema.h"
#include "platform/ui/window.h"
#include "printing/preview/report_run_window.h"

// The counterparties marked as own enterprises, by name, with their banks.
std::vector<ui::Item> OwnEnterpriseItems();

struct FilterChoiceNames {
  std::string check, list;  // the driver's names ("?LOC:FVD", "?LOC:NVD")
  int width = 160;          // of the list, dialog units
};

// A check box over a drop list that gives `value` the chosen row's number;
// the list shows only while the box is ticked, so a choice left in the
// hidden list filters nothing.
ui::DropList& FilterChoice(report::ReportRunWindow& w, ui::Container& in, const std::string& text, Byte& flag,
                           Long& value, std::vector<ui::Item> items, const FilterChoiceNames& names);

// The directories a filter picks one record of through their own lists,
// which read only the pages they show: read whole into a drop list, 100,000
// counterparties kept a window from opening for over a second and took
// 200 MB.
enum class Directory { Counterparties, Goods };

// The chosen record's name (the driver's `name`, "?LOC:NCLIENT") and,
// beside it, the button that opens the directory's list as a picker (the
// driver's "?CALLLOOKUP:" and the name without its "?"), the two as wide
// as a drop list of `width`: the chosen record's number goes to `value`,
// its name to `shown`.
struct DirectoryPicker {
  ui::Control& name;
  ui::Control& button;
};
DirectoryPicker PickerOver(ui::WindowController& w, ui::Container& in, Directory directory, Long& value,
                           std::string& shown, const std::string& name, int width, bool hidden);

// FilterChoice over a directory picked from its list: the check box, then
// the chosen record's name and the button, shown while the box is ticked.
void FilterPick(report::ReportRunWindow& w, ui::Container& in, const std::string& text, Byte& flag,
                Long& value, std::string& shown, Directory directory, const FilterChoiceNames& names);
