/*
 * Builds a mail message as lines keyed by position and subposition, so that sorting the keys
 * yields the SMTP exchange even when sender, recipients, subject and parts are added in another
 * order. Header fields and file names come already folded and encoded from the MIME helpers. The
 * text and the attachment share one multipart header, added by whichever comes first. completeMail
 * goes last: it fills the date place left by SetMailServer and adds the closing lines.
 */
#include "platform/mail/mail_queue.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/mail/mime.h"
#include "platform/runtime/codepage.h"

namespace {

// Positions of the lines in the exchange.
enum Position : int32_t {
  kConnect = 0,
  kMailFrom = 2,
  kRcptTo = 3,
  // DATA has to sort after both envelope positions and before the first header field, since what
  // follows it is the message itself.
  kData = 4,
  kDate = 5,
  kFrom = 7,
  kTo = 8,
  kSubject = 12,
  kMime = 13,
  // Above the header positions, because the blank line at its subposition 0 ends the message's
  // header.
  kText = 99,
  kAttachment = 101,  // 100 + the number of the attachment: the message has one
  kClosing = 999,
};

// The line break before a delimiter belongs to it (RFC 2046): the last line
// of the part before ends there, so nothing is added to that part's text.
std::string delimiter() { return "--" + std::string(kMailBoundary); }

void addHeader(MailQueue& q, int32_t position, std::string_view name, std::string_view text,
               std::string_view address) {
  int32_t sub = 0;
  for (std::string& line : headerFieldLines(name, text, address))
    q.add(position, sub++, std::move(line), MailLineKind::Data);
}

void addMimeHeader(MailQueue& q) {
  // The last of the three lines stands for the whole header, so a second part adds nothing;
  // completeMail tests the same key.
  if (q.has(kMime, 2)) return;
  q.add(kMime, 0, "MIME-Version: 1.0", MailLineKind::Data);
  q.add(kMime, 1, "Content-Type: multipart/mixed;", MailLineKind::Data);
  // The leading blank makes this a continuation of the Content-Type field above.
  q.add(kMime, 2, " boundary=\"" + std::string(kMailBoundary) + "\"", MailLineKind::Data);
}

// The part of a name after its last folder separator or drive colon.
std::string_view baseName(std::string_view path) {
  size_t cut = path.find_last_of("/\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

}  // namespace

void MailQueue::add(int32_t position, int32_t subposition, std::string line, MailLineKind kind,
                    std::string awaited) {
  // Comparing with the last line alone is enough: while no line sorts below its predecessor, the
  // whole list is in order. MAIL FROM (2) added after the date place (5) clears the flag, which
  // stays clear until lines() sorts.
  if (!lines_.empty() && (lines_.back().position > position ||
                          (lines_.back().position == position && lines_.back().subposition > subposition)))
    sorted_ = false;
  lines_.push_back({position, subposition, std::move(line), kind, std::move(awaited)});
}

const std::vector<MailLine>& MailQueue::lines() {
  if (!sorted_) {
    // The sort must be stable: the encoded lines of a body share subposition 6, and only their
    // order of adding keeps them in sequence.
    std::stable_sort(lines_.begin(), lines_.end(), [](const MailLine& a, const MailLine& b) {
      return a.position != b.position ? a.position < b.position : a.subposition < b.subposition;
    });
    sorted_ = true;
  }
  return lines_;
}

// Replaces the text of every line under this key, keeping its kind and awaited reply, and does
// nothing if there is none. The keys don't change, so sorted_ stays right.
void MailQueue::set(int32_t position, int32_t subposition, std::string line) {
  for (MailLine& l : lines_)
    if (l.position == position && l.subposition == subposition) l.line = line;
}

bool MailQueue::has(int32_t position, int32_t subposition) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const MailLine& l) {
    return l.position == position && l.subposition == subposition;
  });
}

void AddMailLine(MailQueue& q, int32_t position, int32_t subposition, std::string line, MailLineKind kind,
                 std::string awaited) {
  q.add(position, subposition, std::move(line), kind, std::move(awaited));
}

void SetMailServer(MailQueue& q, std::string_view server, int port, std::string_view login,
                   std::string_view password) {
  if (port == 0) port = 25;
  q.add(kConnect, 0, std::string(stripBlanks(server)) + ":" + std::to_string(port), MailLineKind::Server);
  q.add(kConnect, 1, "EHLO LocalHost", MailLineKind::Hello, "250");
  q.add(kConnect, 2, Base64Encode(clipBlanks(login)), MailLineKind::Login);
  q.add(kConnect, 3, Base64Encode(clipBlanks(password)), MailLineKind::Password);
  q.add(kData, 0, "DATA", MailLineKind::Command, "354");
  q.add(kDate, 0, "DATE:", MailLineKind::Data);
}

void SetMailSender(MailQueue& q, std::string_view address, std::string_view name) {
  q.add(kMailFrom, 0, "MAIL FROM:<" + std::string(stripBlanks(address)) + ">", MailLineKind::Command, "250");
  addHeader(q, kFrom, "FROM:", name, address);
}

void AddMailRecipient(MailQueue& q, std::string_view address, std::string_view name) {
  // Recipients share this key, so their commands go out in the order of the calls, all before
  // DATA.
  q.add(kRcptTo, 0, "RCPT TO:<" + std::string(stripBlanks(address)) + ">", MailLineKind::Command, "250");
  addHeader(q, kTo, "To:", name, address);
}

void SetMailSubject(MailQueue& q, std::string_view subject) {
  addHeader(q, kSubject, "Subject:", subject, {});
}

void AddMailText(MailQueue& q, std::string_view text) {
  addMimeHeader(q);
  q.add(kText, 0, "", MailLineKind::Data);  // the end of the message's header
  q.add(kText, 1, delimiter(), MailLineKind::Data);
  q.add(kText, 2, "Content-Type: text/plain;", MailLineKind::Data);
  q.add(kText, 3, "         charset=\"koi8-r\"", MailLineKind::Data);
  q.add(kText, 4, "Content-Transfer-Encoding: quoted-printable", MailLineKind::Data);
  q.add(kText, 5, "", MailLineKind::Data);
  // Converted first, so that the bytes match the charset declared above. A CR LF in the text is
  // encoded as =0D=0A, so lines are split here by soft breaks alone.
  for (std::string& line : quotedPrintableLines(QuotedPrintableEncode(ToKoi8(clipBlanks(text)))))
    q.add(kText, 6, std::move(line), MailLineKind::Data);
}

// Whatever can return a failure comes before the first add, so a result other than Added leaves
// the queue as it was.
AttachmentResult AddMailAttachment(MailQueue& q, std::string_view path) {
  path = stripBlanks(path);
  if (path.empty()) return AttachmentResult::None;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::string(path), ec)) return AttachmentResult::CannotRead;
  std::ifstream file{std::string(path), std::ios::binary};
  if (!file) return AttachmentResult::CannotRead;
  std::string bytes{std::istreambuf_iterator<char>(file), {}};
  if (file.bad()) return AttachmentResult::CannotRead;

  // The last three bytes decide, not a parsed extension: "a.jpg" gives JPG, and a shorter path is
  // taken whole.
  const std::string kind = upperAscii(path.size() >= 3 ? path.substr(path.size() - 3) : path);
  const bool text = kind == "TXT";
  std::vector<std::string> content;
  if (text) {
    // A file with control bytes among its first ten is no text file.
    for (size_t i = 0; i < bytes.size() && i < 10; ++i)
      if (bytes[i] >= 1 && bytes[i] <= 31) return AttachmentResult::NotText;
    content = quotedPrintableLines(QuotedPrintableEncode(bytes));
  } else {
    // 57 bytes make one line of 76 characters; an empty file gives no lines.
    content = base64Lines(bytes);
  }

  const std::string_view name = baseName(path);
  addMimeHeader(q);
  q.add(kAttachment, 0, delimiter(), MailLineKind::Data);
  q.add(kAttachment, 1,
        text            ? "Content-Type: text/plain;"
        : kind == "GIF" ? "Content-Type: image/gif;"
        : kind == "JPG" ? "Content-Type: image/jpeg;"
                        : "Content-Type: application/octet-stream;",
        MailLineKind::Data);
  for (std::string& line : fileNameParameter("name", name))
    q.add(kAttachment, 2, std::move(line), MailLineKind::Data);
  q.add(kAttachment, 4,
        text ? "Content-Transfer-Encoding: quoted-printable" : "Content-Transfer-Encoding: base64",
        MailLineKind::Data);
  q.add(kAttachment, 5, "Content-Disposition: attachment;", MailLineKind::Data);
  for (std::string& line : fileNameParameter("filename", name))
    q.add(kAttachment, 6, std::move(line), MailLineKind::Data);
  // This blank line ends the part's header. It shares subposition 6 with the file name before it
  // and the content after it, so these three steps must keep their order.
  q.add(kAttachment, 6, "", MailLineKind::Data);
  for (std::string& line : content) q.add(kAttachment, 6, std::move(line), MailLineKind::Data);
  return AttachmentResult::Added;
}

void completeMail(MailQueue& q, std::time_t when) {
  q.set(kDate, 0, dateLine(when));
  if (q.has(kMime, 2)) q.add(kClosing, 0, delimiter() + "--", MailLineKind::Data);
  q.add(kClosing, 1, "", MailLineKind::Data);
  // The queued dot stands alone on its line once the dialogue adds CR LF; its own kind sets it
  // apart from Data lines, whose leading dots are doubled.
  q.add(kClosing, 2, "\r\n\r\n.", MailLineKind::EndOfData, "250");
  q.add(kClosing, 3, "QUIT", MailLineKind::Command, "221");
}
