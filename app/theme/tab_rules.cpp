/*
 * Picks tabs for the themed strip from the visible and enabled flags, without changing them. Tab n
 * lies at index n - 1, and the searches differ in direction and in whether they wrap. Keyboard and
 * arrow searches share one test for a selectable tab, while replacementTab ignores visibility.
 */
#include "app/theme/tab_rules.h"

namespace theme {

namespace {

bool selectable(const std::vector<TabState>& tabs, int n) {
  return n >= 1 && n <= int(tabs.size()) && tabs[n - 1].visible && tabs[n - 1].enabled;
}

}  // namespace

int tabWidth(int textWidth) { return textWidth == 0 ? 40 : textWidth + 10; }

int replacementTab(const std::vector<TabState>& tabs, int active) {
  int count = int(tabs.size());
  if (active < 1 || active > count || tabs[active - 1].enabled) return active;
  // Searches from the end: with tab 2 disabled and 3 and 4 enabled, the result is 4, not the
  // nearer 3.
  for (int n = count; n >= active; --n)
    if (tabs[n - 1].enabled) return n;
  for (int n = active; n >= 1; --n)
    if (tabs[n - 1].enabled) return n;
  return active;
}

int nextTab(const std::vector<TabState>& tabs, int active) {
  int count = int(tabs.size());
  for (int n = active + 1; n <= count; ++n)
    if (selectable(tabs, n)) return n;
  // The wrap runs through `active` itself, so a sole selectable tab is returned again.
  for (int n = 1; n <= count; ++n)
    if (selectable(tabs, n)) return n;
  return 0;
}

int previousTab(const std::vector<TabState>& tabs, int active) {
  for (int n = active - 1; n >= 1; --n)
    if (selectable(tabs, n)) return n;
  for (int n = int(tabs.size()); n >= 1; --n)
    if (selectable(tabs, n)) return n;
  return 0;
}

int tabBefore(const std::vector<TabState>& tabs, int active) {
  for (int n = active - 1; n >= 1; --n)
    if (selectable(tabs, n)) return n;
  return 0;
}

int tabAfter(const std::vector<TabState>& tabs, int active) {
  for (int n = active + 1; n <= int(tabs.size()); ++n)
    if (selectable(tabs, n)) return n;
  return 0;
}

ArrowsDisabled arrowsDisabled(const std::vector<TabState>& tabs, int active) {
  int first = 0, last = 0;
  for (int n = 1; n <= int(tabs.size()); ++n) {
    if (!tabs[n - 1].visible) continue;
    if (!first) first = n;
    last = n;
  }
  // A sheet with one visible tab that is selected disables both arrows; with none visible,
  // neither.
  return {first != 0 && first == active, last != 0 && last == active};
}

}  // namespace theme
