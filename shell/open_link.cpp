#include "shell/open_link.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "core/tell.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/ui/frame_backend.h"
#include "platform/ui/messages.h"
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

// Every byte but the letters, digits and "-._~" (and `keep`) as %XX.
std::string percentEncoded(std::string_view text, std::string_view keep = {}) {
  constexpr const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto b = uint8_t(c);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                       b == '-' || b == '.' || b == '_' || b == '~' || keep.find(c) != std::string_view::npos;
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace

std::string ComposeMailLink(std::string_view address, std::string_view subject) {
  return "mailto:" + percentEncoded(clipped(address), "@") + "?subject=" + percentEncoded(clipped(subject));
}

std::string ComposeLink(std::string_view address, int kind, Date date) {
  if (kind == kLinkMail) return clipped(address);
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
    link += std::string(" ?subject=") + "Вопрос по программе " + kProductName +
            " &body=" + "Версия программы: " + clipped(Picture("d6.b").format(date)) + " г.";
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

std::string LinkNotOpenedText(std::string_view address, int kind) {
  const std::string shown = clipped(address);
  if (kind == kLinkFile) return " Не найдена программа, которая открыла бы файл.|| Файл: " + shown + " !";
  if (kind != kLinkQuestion && kind != kLinkSubscribe && kind != kLinkMail)
    return " Не найдена программа для просмотра страниц Internet.|| Адрес: " + shown + " !";
  // The mail box alone, as the user typed or knows it.
  std::string to = shown.starts_with("mailto:") ? shown.substr(7) : shown;
  to = to.substr(0, to.find('?'));
  std::string box;
  for (size_t i = 0; i < to.size(); ++i) {
    if (to[i] == '%' && i + 2 < to.size() && std::isxdigit(uint8_t(to[i + 1])) &&
        std::isxdigit(uint8_t(to[i + 2]))) {
      box += char(std::stoi(to.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      box += to[i];
    }
  }
  std::string text = " Не найдена программа электронной почты: письмо";
  if (!box.empty()) text += " на адрес " + box;
  text += " не создано";
  // A report's mail: its pages go as the user saves them.
  if (kind == kLinkMail) return text + ".|| Сохраните отчет в файл и отправьте его письмом сами !";
  return text + " !";
}

void OpenLink(const LinkRequest& asked) {
  if (!ui::frameBackend().tryOpenUrl(ComposeLink(asked.address, asked.kind, asked.date)))
    Tell(LinkNotOpenedText(asked.address, asked.kind));
}
