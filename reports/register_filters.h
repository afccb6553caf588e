#pragma once
// The filters the registers offer in their progress windows: a check box
// and the drop list it governs, over the activity kinds, the own
// enterprises or the other counterparties.

#include <string>
#include <vector>

#include "documents/activity_kind_items.h"
#include "platform/store/schema.h"
#include "platform/ui/window.h"
#include "printing/preview/report_run_window.h"

// The counterparties marked as own enterprises, by name, with their banks.
std::vector<ui::Item> OwnEnterpriseItems();
// The counterparties that are not own enterprises, by name.
std::vector<ui::Item> CounterpartyItems();

struct FilterChoiceNames {
  std::string check, list;  // the driver's names ("?LOC:FVD", "?LOC:NVD")
  int width = 160;          // of the list, dialog units
};

// A check box over a drop list that gives `value` the chosen row's number;
// the list shows only while the box is ticked, so a choice left in the
// hidden list filters nothing.
ui::DropList& FilterChoice(report::ReportRunWindow& w, ui::Container& in, const std::string& text,
                           Byte& flag, Long& value, std::vector<ui::Item> items, const FilterChoiceNames& names);
