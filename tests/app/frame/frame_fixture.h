#pragma once
// The frame `Main` on a headless window system in a fresh folder (its
// database), with the settings store emptied and every command's start
// recorded instead of run.

#include <mutex>
#include <string>
#include <vector>

#include "app/frame/commands.h"
#include "tests/shell/shell_fixture.h"

class FrameTest : public ShellTest {
 protected:
  struct Started {
    std::string procedure;
    CommandCall call;
    bool operator==(const Started&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Started& s) {
      return os << s.procedure << "(mode " << s.call.mode << ", \"" << s.call.link << "\", kind "
                << s.call.storageKind << ", build " << s.call.build.number() << ")";
    }
  };

  FrameTest();
  ~FrameTest() override;
  void SetUp() override;

  // Starts Main on a thread of its own and waits for its frame.
  void startMain(bool recordStarts = true);
  // Closes the frame (without questions) and waits for Main to return.
  void closeMain();

  std::vector<Started> started();
  // Waits until `n` commands have been started.
  bool startedCount(size_t n);

  int mainThread = 0;

 private:
  std::mutex mutex_;
  std::vector<Started> started_;
};
