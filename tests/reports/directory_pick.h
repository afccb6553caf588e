#pragma once
// A record of a directory picked from its list, as a user picks one for a
// filter: the button pressed, the row of that first column chosen in the
// list it opens, "Выбрать".

#include <string>

#include <gtest/gtest.h>

#include "platform/ui/driver.h"

// `title` the list's window ("Контрагенты", "Товары и услуги"), `list` its
// list control.
inline void PickFromList(ui::Driver& driver, int win, const std::string& button, const std::string& title,
                         const std::string& first, const std::string& list = "?BROWSE:1") {
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(win, button).hidden; })) << button;
  driver.press(win, button);
  const int picker = driver.waitWindow(title);
  int row = 0;
  ASSERT_TRUE(driver.waitUntil([&] {
    const auto rows = driver.control(picker, list).page.rows;
    for (size_t i = 0; i < rows.size(); ++i)
      if (!rows[i].cells.empty() && rows[i].cells[0].text == first) row = int(i) + 1;
    return row != 0;
  })) << first;
  driver.chooseRow(picker, list, row);
  driver.press(picker, "?SELECT");
  driver.waitClosed(picker);
}
