// The program `work`: the GUI on the process's main thread, the program's
// own code from ProgramMain on thread 1.
#include <thread>

#include "app/frame_look.h"
#include "core/data_file.h"
#include "core/program_state.h"
#include "platform/report/font.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/ui/qt/application.h"
#include "app/frame/program_main.h"

int main(int argc, char** argv) {
  InstallProgramHooks();
  ui::ApplicationOptions options;
  // fontconfig reads its whole configuration first, a fifth of the start:
  // beside Qt's start rather than before it.
  // A first start's data file is written meanwhile too.
  options.alongsideStart = [] {
    std::thread dataFile(PrepareDataFile);
    report::installFontAliases();
    dataFile.join();
  };
  // Qt fills its font database at the first text it measures: meanwhile the
  // GUI starts its event loop.
  options.besideGui = report::fillFontDatabase;
  options.onStart = InstallLook;
  options.onFrame = AttachFrameLook;
  // The end of the session is the frame's close-down, as the tray's "Выход"
  // without its closing flag: unsaved forms still ask.
  options.onSessionEnd = EndSession;
  int code = ui::runApplication(argc, argv, [](const ThreadParams&) { ProgramMain(); }, options);
  // The connections that ended threads left open are closed: the last one to
  // close folds the log into the data file, so that work.db alone holds every
  // commit (a copy of the file is whole, the next start reads no log).
  closeThreadDatabases();
  return code;
}
