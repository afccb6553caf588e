#pragma once
// The settings store of a test program. The program's store is one object
// for the whole process, on the file of the configuration folder it finds
// first: a folder of each test's own served every later test of the process
// as well, and was made again (and left behind) after its own test had
// removed it. So a test program keeps one folder for as long as it runs,
// and each test empties the store instead.

#include <stdlib.h>

#include "tests/support/scratch_folder.h"

inline void UseTestProgramSettings() {
  static ScratchFolder folder("test-settings");
  static const bool set = setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1) == 0;
  (void)set;
}
