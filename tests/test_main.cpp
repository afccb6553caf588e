// Every test program's start. A test program run by hand gets what CTest
// gives it, so that nothing it does reaches the user's own settings or
// needs a display; what the caller set stays as it is.
#include <gtest/gtest.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LC_ALL", "C.UTF-8", 0);
  setenv("XDG_CONFIG_HOME", WORK_TEST_CONFIG, 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
