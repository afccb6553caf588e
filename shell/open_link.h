#pragma once
// Links to the maker's web pages and mail boxes: every link of the program is
// opened by OpenLink, on a thread of its own, through the desktop's handler.

#include <string>
#include <string_view>

#include "platform/runtime/date.h"
#include "platform/runtime/thread.h"

// Link kinds.
enum LinkKind {
  kLinkPage = 0,       // the address as it is
  kLinkQuestion = 1,   // a mail with the question subject and the version
  kLinkSubscribe = 3,  // a mail that subscribes to the maker's news
  kLinkFile = 4,       // a file, opened by the program the desktop gives it
  kLinkMail = 5,       // a mail link as ComposeMailLink made it, never cut
};

// The address handed to the desktop for a link of `kind`; `date` is the
// version a question names.
std::string ComposeLink(std::string_view address, int kind, Date date);

// "mailto:" with `address` and `subject`, each percent-encoded as UTF-8, so
// that the subject reaches the mail program in Russian and a typed address
// cannot add a field of its own ("?attach=…"); opened with kLinkMail.
std::string ComposeMailLink(std::string_view address, std::string_view subject);

// A link the desktop has no program for (no browser, no mail program) is
// told, naming the address or the file.
struct LinkRequest {
  std::string address = {};
  int kind = 0;    // kLink…
  Date date = {};  // the version a question names
};
void OpenLink(const LinkRequest& asked);
// What is told then.
std::string LinkNotOpenedText(std::string_view address, int kind);

// A file the office opens with its import filter and the filter's options,
// written as the office's --infilter takes them ("dBase:34"): for a file
// whose reading the office would not take from the file itself, as the
// desktop's handler would start it. Without an office the desktop's handler
// opens it all the same, as a link of kind kLinkFile.
void OpenFileInOffice(const std::string& file, const std::string& filter);
