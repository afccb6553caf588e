#pragma once
// The rules of the themed tab strip, on tab numbers counted from 1 as the
// sheet's choice is; 0 means no tab.

#include <vector>

namespace theme {

struct TabState {
  bool visible = true;
  bool enabled = true;
};

// Width of a tab in the strip from the width of its text.
int tabWidth(int textWidth);
constexpr int kTabStripHeight = 21;

// When the selected tab is disabled: the last enabled tab from it to the
// end, else the last enabled one from the first to it; the choice stays
// when every tab is disabled. Hidden tabs count as they are enabled or not.
int replacementTab(const std::vector<TabState>& tabs, int active);

// The Tab key on the strip: the next visible, enabled tab after `active`,
// wrapping to the first; Shift+Tab the previous one, wrapping to the last.
int nextTab(const std::vector<TabState>& tabs, int active);
int previousTab(const std::vector<TabState>& tabs, int active);

// The strip's arrows: the nearest visible, enabled tab before or after
// `active`, without wrapping.
int tabBefore(const std::vector<TabState>& tabs, int active);
int tabAfter(const std::vector<TabState>& tabs, int active);

// The arrows are shown disabled when the selected tab is the first or the
// last visible tab of the sheet.
struct ArrowsDisabled {
  bool back = false, forward = false;
  bool operator==(const ArrowsDisabled&) const = default;
};
ArrowsDisabled arrowsDisabled(const std::vector<TabState>& tabs, int active);

}  // namespace theme
