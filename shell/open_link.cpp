#include "shell/open_link.h"

#include <cstdlib>
#include <filesystem>

#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/ui/frame_backend.h"
#include "shell/product.h"

namespace {

// An address is at most 255 characters once its blanks are clipped.
constexpr int kAddressChars = 255;

std::string clipped(std::string_view s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

}  // namespace

std::string ComposeLink(std::string_view address, int kind, Date date) {
  if (kind == kLinkFile) {
    // The desktop takes a file as a URL: the characters a URL gives a
    // meaning of its own are escaped, and the name is never cut.
    std::string url = "file://";
    for (char c : clipped(address)) {
      if (c == '%' || c == '#' || c == '?' || c == ' ') {
        constexpr const char* kHex = "0123456789ABCDEF";
        url += '%';
        url += kHex[uint8_t(c) >> 4];
        url += kHex[uint8_t(c) & 15];
      } else {
        url += c;
      }
    }
    return url;
  }
  std::string link(utf8Left(clipped(address), kAddressChars));
  std::string site = kSiteHost;
  if (kind == kLinkQuestion) {
    link += std::string(" ?subject=") + "Вопрос по программе " + kProductName + " &body=" +
            "Версия программы: " + clipped(Picture("d6.b").format(date)) + " г.";
  } else if (kind == kLinkSubscribe) {
    link += " ?subject=Подписка на рассылку новостей сайта " + site +
            " &body=Прошу отправлять на мой e-mail рассылку новостей сайта " + site;
  }
  return link;
}

void OpenFileInOffice(const std::string& file, const std::string& filter) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(clipped(file), ec);
  ui::frameBackend().startProgram({.program = "soffice",
                                   .arguments = {"--infilter=" + filter, ec ? clipped(file) : path.string()},
                                   .otherwise = ComposeLink(file, kLinkFile, Date())});
}

void OpenLink(const ThreadParams& params) {
  int kind = std::atoi(params.p2.c_str());
  Date date(int32_t(std::atol(params.p3.c_str())));
  ui::frameBackend().openUrl(ComposeLink(params.p1, kind, date));
}
