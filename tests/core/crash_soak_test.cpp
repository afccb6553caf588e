// The crash soak of bench/crash_soak for a few kills of each writer: after
// every kill the file is intact, no reported commit is lost and no half-made
// record or temporary file is left. Long runs are the tool's own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

TEST(CrashSoak, AFewKillsOfEachWriterLeaveNothingBroken) {
  std::string command = std::string(WORK_CRASH_SOAK) + " --kills 10 --seed 7 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, out)) text += buffer;
  int status = pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  EXPECT_NE(text.find("kills 10"), std::string::npos) << text;
}
