#include "platform/mail/smtp.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>


#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/runtime/hex.h"
#include "platform/mail/mime.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bytes of the message sent in one go.
constexpr size_t kSendChunk = 64 * 1024;
constexpr const char* kHiddenPassword = "****************";

int socketError(int err) { return smtp::SocketError + err; }

// One connection to the server, every wait bounded by a time and woken by
// the cancel.
class Link {
 public:
  explicit Link(const SmtpCancel* cancel) : cancel_(cancel) {}
  ~Link() {
    if (fd_ >= 0) ::close(fd_);
  }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  bool connected() const { return connected_; }

  // 0, or the dialogue's result.
  int open() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd_ < 0 ? socketError(errno) : 0;
  }

  int connect(const sockaddr_in& address, std::chrono::milliseconds timeout) {
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (errno != EINPROGRESS) return socketError(errno);
      if (int r = wait(POLLOUT, Clock::now() + timeout)) return r;
      int err = 0;
      socklen_t len = sizeof err;
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return socketError(errno);
      if (err) return socketError(err);
    }
    connected_ = true;
    return 0;
  }

  int send(std::string_view data, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (!data.empty()) {
      ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n > 0) {
        data.remove_prefix(size_t(n));
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        return socketError(errno);
      } else if (int r = wait(POLLOUT, until)) {
        return r;
      }
    }
    return 0;
  }

  // One whole reply, its lines joined by CR LF, over as many receives as
  // it takes; what a server that closed the connection sent (maybe
  // nothing) when it ends early.
  int receive(std::string& reply, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    for (;;) {
      if (takeReply(reply)) return 0;
      char chunk[4096];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        buffer_.append(chunk, size_t(n));
      } else if (n == 0) {
        reply = buffer_;
        while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
        buffer_.clear();
        return 0;
      } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        return socketError(errno);
      } else if (int r = wait(POLLIN, until)) {
        return r;
      }
    }
  }

 private:
  // A reply is complete with its last line: three digits and a blank (or
  // nothing), or any line that is not a continuation "NNN-".
  bool takeReply(std::string& reply) {
    size_t start = 0;
    for (;;) {
      size_t end = buffer_.find('\n', start);
      if (end == std::string::npos) return false;
      std::string_view line(buffer_.data() + start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const bool continued = line.size() >= 4 && std::isdigit(uint8_t(line[0])) &&
                             std::isdigit(uint8_t(line[1])) && std::isdigit(uint8_t(line[2])) &&
                             line[3] == '-';
      start = end + 1;
      if (!continued) {
        reply = buffer_.substr(0, start);
        buffer_.erase(0, start);
        while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
        return true;
      }
    }
  }

  // 0 once the socket is ready for `events`, else the result.
  int wait(short events, Clock::time_point until) {
    for (;;) {
      pollfd fds[2] = {{fd_, events, 0}, {cancel_ ? cancel_->fd() : -1, POLLIN, 0}};
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (cancel_ && cancel_->cancelled()) return smtp::Cancelled;
      if (left.count() <= 0) return socketError(ETIMEDOUT);
      int n = ::poll(fds, 2, int(std::min<long long>(left.count(), 1000 * 60 * 60)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return socketError(errno);
      if (fds[1].revents) return smtp::Cancelled;
      if (fds[0].revents) return 0;
    }
  }

  const SmtpCancel* cancel_;
  int fd_ = -1;
  bool connected_ = false;
  std::string buffer_;
};

// The reply's lines.
std::vector<std::string> linesOf(const std::string& reply) {
  std::vector<std::string> lines;
  std::istringstream in(reply);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool hasCode(const std::string& reply, std::string_view code) {
  return !code.empty() && reply.compare(0, code.size(), code) == 0;
}

// The mechanisms of the EHLO reply's AUTH line, word by word.
std::vector<std::string> authMechanisms(const std::string& reply) {
  std::vector<std::string> mechanisms;
  for (std::string line : linesOf(reply)) {
    if (line.size() < 4) continue;
    for (char& c : line) c = char(std::toupper(uint8_t(c)));
    std::istringstream words(line.substr(4));
    std::string word;
    words >> word;
    // "AUTH LOGIN PLAIN", and the old "AUTH=LOGIN PLAIN".
    if (word == "AUTH") {
    } else if (word.rfind("AUTH=", 0) == 0) {
      mechanisms.push_back(word.substr(5));
    } else {
      continue;
    }
    while (words >> word) mechanisms.push_back(word);
  }
  return mechanisms;
}

// Stuffs a line of the message: a line beginning with "." gets another, so
// that none ends the data early.
void appendStuffed(std::string& out, std::string_view line) {
  size_t start = 0;
  for (;;) {
    size_t end = line.find("\r\n", start);
    std::string_view piece = line.substr(start, end == std::string_view::npos ? end : end - start);
    if (!piece.empty() && piece.front() == '.') out += '.';
    out += piece;
    if (end == std::string_view::npos) break;
    out += "\r\n";
    start = end + 2;
  }
  out += "\r\n";
}

class Dialogue {
 public:
  Dialogue(MailQueue& queue, const SmtpOptions& options,
           const std::function<void(const SmtpEvent&)>& observer, const SmtpCancel* cancel)
      : lines_(queue.lines()), options_(options), observer_(observer), link_(cancel) {}

  int run() {
    int result = talk();
    if (result != smtp::Sent && result != smtp::Cancelled && link_.connected())
      // Best effort: the result says what failed, whatever this comes to.
      link_.send("QUIT\r\n", std::chrono::milliseconds(500));
    if (result == smtp::Sent) tell(SmtpStep::Done);
    return result;
  }

 private:
  int talk() {
    tell(SmtpStep::Starting);
    tell(SmtpStep::Started);
    if (lines_.size() < 4 || lines_[0].kind != MailLineKind::Server) return smtp::NoHost;
    handled(1);
    tell(SmtpStep::Opening);
    if (int r = link_.open()) return r;
    tell(SmtpStep::Opened);

    tell(SmtpStep::Resolving);
    const std::string& server = lines_[0].line;
    size_t colon = server.rfind(':');
    const std::string host = server.substr(0, colon);
    int port = colon == std::string::npos ? 25 : std::atoi(server.c_str() + colon + 1);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port > 0 && port < 65536 ? port : 25));
    const bool named = std::any_of(host.begin(), host.end(), [](char c) {
      return std::isalpha(uint8_t(c)) || uint8_t(c) >= 0x80;
    });
    if (named) {
      addrinfo hints{};
      hints.ai_family = AF_INET;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo* found = nullptr;
      if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return smtp::NoHost;
      address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
      ::freeaddrinfo(found);
    } else if (::inet_aton(host.c_str(), &address.sin_addr) == 0) {
      return smtp::BadAddress;
    }
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted);
    tell(SmtpStep::Resolved, dotted);

    tell(SmtpStep::Connecting);
    if (int r = link_.connect(address, options_.connectTimeout)) return r;
    tell(SmtpStep::Connected);

    std::string reply;
    if (int r = receive(reply)) return r;
    if (!hasCode(reply, "220")) return smtp::NoGreeting;

    tell(SmtpStep::SendingMessage);
    const MailLine& hello = lines_[1];
    handled(2);
    if (int r = command(hello.line, hello.line, reply)) return r;
    if (!hasCode(reply, hello.awaited)) return smtp::BadReply;
    if (int r = authenticate(authMechanisms(reply))) return r;

    return sendMessage();
  }

  int authenticate(const std::vector<std::string>& offered) {
    const std::string login = Base64Decode(lines_[2].line);
    const std::string password = Base64Decode(lines_[3].line);
    handled(4);
    if (login.empty()) return 0;
    auto offers = [&](const char* m) { return std::find(offered.begin(), offered.end(), m) != offered.end(); };
    std::string reply;
    // Without the encryption library the password goes by one of the others.
    if (offers("CRAM-MD5") && crypto::functions()) {
      if (int r = expect("AUTH CRAM-MD5", {}, "334", reply)) return r;
      const std::string challenge = Base64Decode(reply.size() > 4 ? reply.substr(4) : std::string());
      return expect(Base64Encode(login + " " + CramMd5Response(challenge, password)), {}, "235", reply);
    }
    if (offers("LOGIN")) {
      if (int r = expect("AUTH LOGIN", {}, "334", reply)) return r;
      const std::string encodedLogin = Base64Encode(login);
      if (int r = expect(encodedLogin, encodedLogin, "334", reply)) return r;
      return expect(lines_[3].line, kHiddenPassword, "235", reply);
    }
    if (offers("PLAIN")) {
      // RFC 4616: authorisation identity (none), login and password, each
      // after a NUL.
      if (int r = expect("AUTH PLAIN", {}, "334", reply)) return r;
      return expect(Base64Encode(std::string(1, '\0') + login + '\0' + password), kHiddenPassword,
                    "235", reply);
    }
    return 0;  // the server asks for none
  }

  int sendMessage() {
    std::string out;
    bool accepted = false;
    for (size_t i = 4; i < lines_.size(); ++i) {
      const MailLine& l = lines_[i];
      if (l.kind == MailLineKind::Data)
        appendStuffed(out, l.line);
      else
        out += std::string(clipped(l.line)) + "\r\n";
      const bool awaits = !l.awaited.empty();
      if (!awaits && out.size() < kSendChunk && i + 1 < lines_.size()) continue;
      handled(int(i) + 1);
      if (int r = link_.send(out, options_.replyTimeout)) return accepted ? smtp::Sent : r;
      out.clear();
      if (!awaits) continue;
      std::string reply;
      if (int r = receive(reply)) return accepted ? smtp::Sent : r;
      if (!hasCode(reply, l.awaited)) {
        // A message the server took stays sent, whatever QUIT comes to.
        if (accepted) return smtp::Sent;
        if (hasCode(reply, "550") && l.kind == MailLineKind::Command) tell(SmtpStep::Refused, reply);
        return smtp::BadReply;
      }
      if (l.kind == MailLineKind::EndOfData) accepted = true;
    }
    return accepted ? smtp::Sent : smtp::BadReply;
  }

  static std::string_view clipped(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }

  // Sends a command (shown as `shown` unless empty) and takes its reply.
  int command(const std::string& line, std::string_view shown, std::string& reply) {
    if (!shown.empty()) tell(SmtpStep::Sent, std::string(shown));
    if (int r = link_.send(line + "\r\n", options_.replyTimeout)) return r;
    return receive(reply);
  }

  int expect(const std::string& line, std::string_view shown, std::string_view code,
             std::string& reply) {
    if (int r = command(line, shown, reply)) return r;
    return hasCode(reply, code) ? 0 : smtp::BadReply;
  }

  int receive(std::string& reply) {
    int r = link_.receive(reply, options_.replyTimeout);
    if (r == 0)
      for (const std::string& line : linesOf(reply)) tell(SmtpStep::Reply, line);
    return r;
  }

  void handled(int count) {
    int percent = lines_.empty() ? 100 : int(int64_t(count) * 100 / int64_t(lines_.size()));
    if (percent == percent_) return;
    percent_ = percent;
    if (observer_) observer_({SmtpStep::Progress, {}, percent});
  }

  void tell(SmtpStep step, std::string text = {}) {
    if (observer_) observer_({step, std::move(text), percent_});
  }

  const std::vector<MailLine>& lines_;
  const SmtpOptions& options_;
  const std::function<void(const SmtpEvent&)>& observer_;
  Link link_;
  int percent_ = -1;
};

}  // namespace

SmtpCancel::SmtpCancel() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SmtpCancel::~SmtpCancel() {
  if (fd_ >= 0) ::close(fd_);
}

void SmtpCancel::cancel() {
  cancelled_ = true;
  uint64_t one = 1;
  if (fd_ >= 0) (void)!::write(fd_, &one, sizeof one);
}

int RunSmtpDialogue(MailQueue& queue, const SmtpOptions& options,
                    const std::function<void(const SmtpEvent&)>& observer, const SmtpCancel* cancel) {
  completeMail(queue, options.now ? options.now : std::time(nullptr));
  return Dialogue(queue, options, observer, cancel).run();
}

std::string CramMd5Response(std::string_view challenge, std::string_view password) {
  const crypto::Functions* c = crypto::functions();
  if (!c) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  c->HMAC(c->EVP_md5(), password.data(), int(password.size()),
          reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest,
          &length);
  return hexDigits(digest, length);
}
