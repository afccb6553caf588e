#pragma once
// The application, the program's look installed on it, and a probe each
// test sets: a test starts with the Luna theme in its default colour scheme.

#include <string>

#include <QApplication>

#include <gtest/gtest.h>

#include "app/theme/app_look.h"
#include "app/theme/menu_style.h"
#include "app/theme/theme_engine.h"

inline QApplication& testApp() {
  static int argc = 1;
  static char name[] = "theme_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    theme::installAppLook(*a);
    return a;
  }();
  return *app;
}

inline theme::VisualStyle luna(const std::string& scheme = "NormalColor") {
  return {true, "Luna.msstyles", scheme};
}

inline void setLook(theme::VisualStyle style) {
  theme::AppThemeEngine().setProbe([style] { return style; });
}

class LookTest : public ::testing::Test {
 protected:
  // Before any widget member of a derived fixture is made.
  LookTest() { testApp(); }
  void SetUp() override { setLook(luna()); }
  void TearDown() override { setLook(luna()); }
  theme::XPThemeEngine& engine() { return theme::AppThemeEngine(); }
};
