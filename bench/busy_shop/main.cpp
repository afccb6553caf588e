// Writes a busy shop's year (bench/busy_shop.h) into a data folder, for
// trying the program on it by hand: `work_busy_shop FOLDER [DOCUMENTS]`,
// the program then started in that folder. The folder must not hold a
// data file yet.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/busy_shop.h"
#include "core/data_file.h"
#include "core/tables.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [DOCUMENTS]\n", argv[0]);
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  const int documents = argc > 2 ? std::atoi(argv[2]) : 100'000;
  if (documents < 100) {
    std::fprintf(stderr, "at least 100 documents\n");
    return 2;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (fs::exists(folder / kDatabaseFileName)) {
    std::fprintf(stderr, "%s already holds a data file\n", folder.c_str());
    return 2;
  }
  fs::current_path(folder);
  InstallThreadDictionary();
  bool ok = false;
  const auto start = std::chrono::steady_clock::now();
  // The program's main routine is thread 1; the filling runs after it.
  for (int step = 0; step < 2; ++step) {
    int t = startThread([&] {
      if (step == 0) return;
      if (OpenDataFile() != DataFileState::Ready) return;
      FillBusyShop(BusyShop{.documents = documents});
      ok = true;
    });
    while (threadAlive(t)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  closeThreadDatabases();
  if (!ok) return 1;
  std::printf("%s: %d documents written in %.1f s\n", folder.c_str(), documents,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::fflush(nullptr);
  std::_Exit(0);  // runtime threads' connections are not torn down at exit
}
