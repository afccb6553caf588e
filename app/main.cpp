// The program `work`: the GUI on the process's main thread, the program's
// own code from ProgramMain on thread 1.
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/frame/commands.h"
#include "app/frame_look.h"
#include "core/data_file.h"
#include "core/data_server.h"
#include "core/program_state.h"
#include "platform/report/font.h"
#include "platform/runtime/dev_log.h"
#include "platform/runtime/settings_store.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/ui/qt/application.h"
#include "platform/ui/qt/icons.h"
#include "shell/product.h"
#include "app/frame/program_main.h"

namespace {

// The icons of the frame's commands: all of them, or the toolbar's alone.
std::vector<std::string_view> commandIcons(bool toolbarOnly) {
  std::vector<std::string_view> icons;
  for (const Command& c : Commands())
    if (*c.icon && (!toolbarOnly || c.place == Place::Toolbar)) icons.push_back(c.icon);
  return icons;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything can fail: a user's report then has the log to attach.
  openDevLog(devLogFolder());
  InstallProgramHooks();
  // The data's place is read before Qt takes its own arguments out of argv;
  // the place looks at --server alone, so Qt's arguments pass it by.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::error_code ec;
  const bool onFile =
      FindDataPlace(std::filesystem::current_path(ec).string(), arguments).kind == DataPlace::Kind::File;
  ui::ApplicationOptions options;
  // fontconfig reads its whole configuration first, a fifth of the start:
  // beside Qt's start rather than before it.
  // A first start's data file is written meanwhile too (never beside a
  // server's data, nor where the folder's work.server cannot be read), and
  // then the theme's files of the frame's icons looked up, on one thread:
  // both together end before fontconfig does at a next start, and a
  // thread fewer saves processor time. The user's settings file is read
  // first, so that the program's thread, whose first step is to read it,
  // sends the GUI the frame to build the sooner.
  options.alongsideStart = [onFile] {
    std::thread dataFileAndIcons([onFile] {
      AppSettingsStore().readAhead();
      if (onFile) PrepareDataFile();
      ui::findIcons(commandIcons(false));
    });
    report::installFontAliases();
    dataFileAndIcons.join();
  };
  // Qt fills its font database at the first text it measures: meanwhile the
  // GUI starts its event loop.
  // The pictures of the frame's first drawing are read meanwhile: its
  // toolbar's, and its window's icon at every size.
  options.besideGui = [] {
    std::thread pictures([] {
      ui::readIconsAhead(commandIcons(true), ui::kToolbarIconSize);
      std::string_view window[] = {kProductIcon};
      ui::readIconsAhead(window, 0);
    });
    report::fillFontDatabase();
    pictures.join();
  };
  // Qt's image plugins, which no picture of the frame's first drawing needs
  // (every icon is read as the PNG it is), are loaded once it is on screen.
  options.afterFrameShown = [] { ui::loadImagePlugins(kProductIcon); };
  options.onStart = InstallLook;
  options.onFrame = AttachFrameLook;
  // The end of the session is the frame's close-down, as the tray's "Выход"
  // without its closing flag: unsaved forms still ask.
  options.onSessionEnd = EndSession;
  int code = ui::runApplication(
      argc, argv, [arguments] { ProgramMain(arguments); }, options);
  // The connections that ended threads left open are closed: the last one to
  // close folds the log into the data file, so that work.db alone holds every
  // commit (a copy of the file is whole, the next start reads no log).
  closeThreadDatabases();
  return code;
}
