// The program `work`: the GUI on the process's main thread, the program's
// own code from ProgramMain on thread 1.
#include "app/frame_look.h"
#include "core/program_state.h"
#include "platform/runtime/thread.h"
#include "platform/ui/qt/application.h"
#include "app/frame/program_main.h"

int main(int argc, char** argv) {
  InstallProgramHooks();
  ui::ApplicationOptions options;
  options.onStart = InstallLook;
  options.onFrame = AttachFrameLook;
  // The end of the session is the frame's close-down, as the tray's "Выход"
  // without its closing flag: unsaved forms still ask.
  options.onSessionEnd = EndSession;
  return ui::runApplication(argc, argv, [](const ThreadParams&) { ProgramMain(); }, options);
}
