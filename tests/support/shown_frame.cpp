#include "tests/support/shown_frame.h"

#include "platform/ui/frame_model.h"
#include "platform/ui/frame_window.h"

int startShownFrame(const std::string& title, const std::string& procedure, int openCommand,
                    std::function<void()> shown, std::function<void(const Event&)> opened) {
  return startThread([=] {
    ui::FrameWindow f(title, {.procedure = procedure});
    f.menu("&Файл").items = {{.id = openCommand, .text = "&Открыть"}};
    f.onEvent(event::Shown, [&](const Event&) { shown(); });
    f.onCommand(openCommand, opened);
    f.run();
  });
}
