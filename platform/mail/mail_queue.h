#pragma once
// A mail message laid out as the numbered lines of its SMTP exchange: the
// server line, the login, the envelope commands, the header fields, a MIME
// multipart body of one text part and at most one attachment, and the
// closing lines. The dialogue (smtp.h) sends them in the order of their
// numbers, each followed by CR LF, awaiting a reply after those that ask
// for one.
//
//   MailQueue q;
//   SetMailServer(q, "smtp.example.ru", 25, login, password);
//   SetMailSender(q, "shop@example.ru", "Магазин");
//   AddMailRecipient(q, "buyer@example.ru", "Покупатель");
//   SetMailSubject(q, "Документ");
//   AddMailText(q, "Документ прикреплен к письму");
//   if (AddMailAttachment(q, path) != AttachmentResult::Added) … the file cannot be sent …
//
// Lines are never cut: a long address or name goes out whole, and header
// fields fold by RFC 5322.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// What a line is to the dialogue.
enum class MailLineKind : uint8_t {
  Server,  // "host:port": not sent, the dialogue connects there
  Hello,   // EHLO, sent before the authentication
  Login,   // the login and the password, base64: used by the authentication only
  Password,
  Command,    // an envelope command or QUIT
  Data,       // a line of the message: lines beginning with "." are doubled
  EndOfData,  // the end of the message data
};

struct MailLine {
  int32_t position = 0;     // major order
  int32_t subposition = 0;  // minor order; lines of equal keys keep their order
  std::string line;         // sent followed by CR LF; may hold CR LF itself
  MailLineKind kind = MailLineKind::Command;
  std::string awaited;  // the reply code awaited after it, or empty
};

// The boundary between the parts of the message.
inline constexpr std::string_view kMailBoundary = "NeXtPaRtQV60EE";

class MailQueue {
 public:
  void add(int32_t position, int32_t subposition, std::string line, MailLineKind kind,
           std::string awaited = {});
  // Sorted by position and subposition, equal keys in the order added.
  const std::vector<MailLine>& lines();
  bool has(int32_t position, int32_t subposition) const;
  // Puts `line` in place of the line at that place.
  void set(int32_t position, int32_t subposition, std::string line);

 private:
  std::vector<MailLine> lines_;
  bool sorted_ = true;
};

// Appends one line (the runtime's AddMailLine).
void AddMailLine(MailQueue& q, int32_t position, int32_t subposition, std::string line, MailLineKind kind,
                 std::string awaited = {});

// The server line, EHLO, the login and password, DATA and the place of the
// Date field; a port of 0 means 25.
void SetMailServer(MailQueue& q, std::string_view server, int port, std::string_view login,
                   std::string_view password);
void SetMailSender(MailQueue& q, std::string_view address, std::string_view name);
void AddMailRecipient(MailQueue& q, std::string_view address, std::string_view name);
void SetMailSubject(MailQueue& q, std::string_view subject);
// The text part: the text without trailing blanks, in KOI8-R,
// quoted-printable.
void AddMailText(MailQueue& q, std::string_view text);

enum class AttachmentResult {
  Added,
  None,        // a blank name: no attachment
  CannotRead,  // the file cannot be opened or read
  NotText,     // a .txt file whose first bytes are control bytes
};
// The attachment part of the file `path`, by the last three letters of its
// name: GIF and JPG images and any other file in base64, TXT files
// quoted-printable as they are. The part is named by the file's base name.
AttachmentResult AddMailAttachment(MailQueue& q, std::string_view path);

// The Date field of a message sent at `when` and the closing lines (the
// closing boundary, the end of the data, QUIT): the dialogue calls it as it
// starts.
void completeMail(MailQueue& q, std::time_t when);
