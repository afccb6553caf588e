#pragma once
// What Python's mail parser (/usr/bin/python3, the standard library's email
// package with its default policy) reads in a delivered message: the From,
// To, Subject and Date fields decoded, the text part, the attachment's
// name, type and bytes, and the defects it found.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/mail/mime.h"

// Each field as a line "key<TAB>base64 of its value".
inline const char* const kMailParserScript = R"(
import base64, email, email.policy, email.utils, sys
msg = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
def out(key, value):
    if isinstance(value, str): value = value.encode('utf-8')
    print(key + '\t' + base64.b64encode(value).decode())
out('from', str(msg['From']))
out('to', str(msg['To']))
out('subject', str(msg['Subject']))
out('date', email.utils.parsedate_to_datetime(msg['Date']).isoformat())
defects = [type(d).__name__ for d in msg.defects]
for part in msg.walk():
    defects += [type(d).__name__ for d in part.defects]
    if part.get_content_maintype() == 'multipart': continue
    if part.get_filename():
        out('attachment-name', part.get_filename())
        out('attachment-type', part.get_content_type())
        out('attachment', part.get_payload(decode=True))
    else:
        out('text', part.get_content())
out('defects', ' '.join(defects))
)";

// The fields of `message`; the script is written into `folder`.
inline std::map<std::string, std::string> parsedMail(const std::filesystem::path& message,
                                                     const std::filesystem::path& folder) {
  const std::filesystem::path script = folder / "parse_mail.py";
  std::ofstream(script) << kMailParserScript;
  std::string command = "/usr/bin/python3 " + script.string() + " " + message.string();
  std::map<std::string, std::string> fields;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return fields;
  char line[1 << 16];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    size_t tab = s.find('\t');
    if (tab != std::string::npos) fields[s.substr(0, tab)] = Base64Decode(s.substr(tab + 1));
  }
  EXPECT_EQ(pclose(p), 0) << command;
  return fields;
}
