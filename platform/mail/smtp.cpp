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
#include <cstring>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/runtime/dev_log.h"
#include "platform/runtime/hex.h"
#include "platform/mail/mime.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bytes of the message sent in one go.
constexpr size_t kSendChunk = 64 * 1024;
constexpr const char* kHiddenPassword = "****************";

std::atomic<NameLookup> nameLookup{nullptr};

int socketError(int err) { return smtp::SocketError + err; }

// The developer's log: what the user's message leaves out.
void logLine(const std::string& text) { qCWarning(logMail, "work: mail: %s", text.c_str()); }

// 0 once `fd` is ready for `events`, else the dialogue's result: the time
// is up, or the cancel came.
int waitFor(int fd, short events, Clock::time_point until, const SmtpCancel* cancel) {
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {cancel ? cancel->fd() : -1, POLLIN, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (cancel && cancel->cancelled()) return smtp::Cancelled;
    if (left.count() <= 0) return socketError(ETIMEDOUT);
    int n = ::poll(fds, 2, int(std::min<long long>(left.count(), 1000 * 60 * 60)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return socketError(errno);
    if (fds[1].revents) return smtp::Cancelled;
    if (fds[0].revents) return 0;
  }
}

struct Address {
  sockaddr_storage address{};
  socklen_t length = 0;
};

std::string numericText(const Address& a) {
  char text[NI_MAXHOST] = {};
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&a.address), a.length, text, sizeof text, nullptr, 0,
                    NI_NUMERICHOST) != 0)
    return {};
  return text;
}

// The addresses of a name, looked up on a thread of its own: getaddrinfo
// cannot be interrupted, so the dialogue waits for it only as long as its
// time-out and cancel allow and leaves the thread to end alone.
int lookUp(const std::string& host, Clock::time_point until, const SmtpCancel* cancel,
           std::vector<Address>& addresses) {
  struct Shared {
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // written once the answer is in
    std::mutex mutex;
    int error = 0;
    std::vector<Address> found;
    ~Shared() {
      if (fd >= 0) ::close(fd);
    }
  };
  auto shared = std::make_shared<Shared>();
  if (shared->fd < 0) return socketError(errno);
  NameLookup lookup = nameLookup.load();
  if (!lookup) lookup = ::getaddrinfo;
  try {
    std::thread([shared, host, lookup] {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      hints.ai_flags = AI_ADDRCONFIG;
      addrinfo* list = nullptr;
      const int error = lookup(host.c_str(), nullptr, &hints, &list);
      std::vector<Address> found;
      for (addrinfo* a = error ? nullptr : list; a; a = a->ai_next) {
        if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage))
          continue;
        Address address;
        std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        found.push_back(address);
      }
      if (list) ::freeaddrinfo(list);
      {
        std::lock_guard lock(shared->mutex);
        shared->error = error;
        shared->found = std::move(found);
      }
      uint64_t one = 1;
      (void)!::write(shared->fd, &one, sizeof one);
    }).detach();
  } catch (const std::system_error& e) {
    return socketError(e.code().value());
  }
  if (int r = waitFor(shared->fd, POLLIN, until, cancel)) return r;
  std::lock_guard lock(shared->mutex);
  if (shared->error || shared->found.empty()) return smtp::NoHost;
  addresses = std::move(shared->found);
  return 0;
}

// The addresses `host` stands for: an IPv6 address, a name, or digits and
// dots that must be an IPv4 address.
int addressesOf(const std::string& host, int port, Clock::time_point until, const SmtpCancel* cancel,
                std::vector<Address>& addresses) {
  Address a;
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.address);
  auto* v4 = reinterpret_cast<sockaddr_in*>(&a.address);
  const bool named = std::any_of(host.begin(), host.end(),
                                 [](char c) { return std::isalpha(uint8_t(c)) || uint8_t(c) >= 0x80; });
  if (host.find(':') != std::string::npos && ::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    a.length = sizeof(sockaddr_in6);
    addresses = {a};
  } else if (named) {
    if (int r = lookUp(host, until, cancel, addresses)) return r;
  } else if (::inet_aton(host.c_str(), &v4->sin_addr) != 0) {
    v4->sin_family = AF_INET;
    a.length = sizeof(sockaddr_in);
    addresses = {a};
  } else {
    return smtp::BadAddress;
  }
  for (Address& address : addresses) {
    if (address.address.ss_family == AF_INET6)
      reinterpret_cast<sockaddr_in6*>(&address.address)->sin6_port = htons(uint16_t(port));
    else reinterpret_cast<sockaddr_in*>(&address.address)->sin_port = htons(uint16_t(port));
  }
  return 0;
}

// One connection to the server, every wait bounded by a time and woken by
// the cancel; through TLS once startTls() succeeded.
class Link {
 public:
  explicit Link(const SmtpCancel* cancel) : cancel_(cancel) {}
  ~Link() {
    if (fd_ >= 0) ::close(fd_);
  }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  bool connected() const { return connected_; }
  bool secure() const { return tls_ != nullptr; }
  const tls::Session* session() const { return tls_.get(); }

  // 0, or the dialogue's result.
  int connect(const Address& address, Clock::time_point until) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::socket(address.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return socketError(errno);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0) {
      if (errno != EINPROGRESS) return socketError(errno);
      if (int r = waitFor(fd_, POLLOUT, until, cancel_)) return r;
      int err = 0;
      socklen_t len = sizeof err;
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return socketError(errno);
      if (err) return socketError(err);
    }
    connected_ = true;
    return 0;
  }

  // The TLS handshake with `host`: 0, or the dialogue's result.
  int startTls(const std::string& host, std::chrono::milliseconds timeout) {
    // Bytes that came after the reply which let TLS begin were sent in
    // clear, maybe by someone between us and the server: they must not
    // pass for the server's replies once secured (RFC 3207).
    if (!buffer_.empty()) {
      logLine(host + ": data in clear after the server's leave to start TLS");
      return smtp::TlsFailed;
    }
    std::unique_ptr<tls::Session> session = tls::Session::start(host);
    if (!session) return smtp::NoTlsLibrary;
    const auto until = Clock::now() + timeout;
    for (;;) {
      const tls::Io io = session->handshake();
      if (int r = sendRaw(session->output(), until)) return r;
      if (io == tls::Io::Done) break;
      if (io != tls::Io::NeedsInput) {
        logLine(host + ": TLS handshake: " + session->failure());
        return smtp::TlsFailed;
      }
      std::string raw;
      bool closed = false;
      if (int r = receiveRaw(raw, until, closed)) return r;
      if (closed) {
        logLine(host + ": the server closed the connection during the TLS handshake");
        return smtp::TlsFailed;
      }
      session->input(raw.data(), raw.size());
    }
    tls_ = std::move(session);
    return 0;
  }

  int send(std::string_view data, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    if (!tls_) return sendRaw(data, until);
    if (tls_->write(data) != tls::Io::Done) {
      logLine("TLS: " + tls_->failure());
      return smtp::TlsFailed;
    }
    return sendRaw(tls_->output(), until);
  }

  // One whole reply, its lines joined by CR LF, over as many receives as
  // it takes; what a server that closed the connection sent (maybe
  // nothing) when it ends early.
  int receive(std::string& reply, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    for (;;) {
      if (takeReply(reply)) return 0;
      bool closed = false;
      if (int r = fill(until, closed)) return r;
      if (closed) {
        reply = buffer_;
        while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
        buffer_.clear();
        return 0;
      }
    }
  }

 private:
  // More of the server's text into buffer_ (deciphered once secured);
  // `closed` when the server ended the connection instead.
  int fill(Clock::time_point until, bool& closed) {
    if (!tls_) {
      std::string raw;
      int r = receiveRaw(raw, until, closed);
      buffer_ += raw;
      return r;
    }
    for (;;) {
      switch (tls_->read(buffer_)) {
        case tls::Io::Done: return 0;
        case tls::Io::Closed: closed = true; return 0;
        case tls::Io::Failed: logLine("TLS: " + tls_->failure()); return smtp::TlsFailed;
        case tls::Io::NeedsInput: break;
      }
      if (int r = sendRaw(tls_->output(), until)) return r;
      std::string raw;
      if (int r = receiveRaw(raw, until, closed)) return r;
      if (closed) return 0;
      tls_->input(raw.data(), raw.size());
    }
  }

  int sendRaw(std::string_view data, Clock::time_point until) {
    while (!data.empty()) {
      ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n > 0) {
        data.remove_prefix(size_t(n));
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        return socketError(errno);
      } else if (int r = waitFor(fd_, POLLOUT, until, cancel_)) {
        return r;
      }
    }
    return 0;
  }

  // What one receive brings (at least a byte), or `closed`.
  int receiveRaw(std::string& raw, Clock::time_point until, bool& closed) {
    for (;;) {
      char chunk[16384];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        raw.append(chunk, size_t(n));
        return 0;
      }
      if (n == 0) {
        closed = true;
        return 0;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return socketError(errno);
      if (int r = waitFor(fd_, POLLIN, until, cancel_)) return r;
    }
  }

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

  const SmtpCancel* cancel_;
  int fd_ = -1;
  bool connected_ = false;
  std::string buffer_;  // received and not yet taken, in clear
  std::unique_ptr<tls::Session> tls_;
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

// Whether the EHLO reply names `keyword` ("STARTTLS") on a line of its own.
bool offersExtension(const std::string& reply, std::string_view keyword) {
  for (std::string line : linesOf(reply)) {
    if (line.size() < 4) continue;
    std::istringstream words(line.substr(4));
    std::string word;
    words >> word;
    for (char& c : word) c = char(std::toupper(uint8_t(c)));
    if (word == keyword) return true;
  }
  return false;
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
      : lines_(queue.lines()), options_(options), observer_(observer), cancel_(cancel), link_(cancel) {}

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
    // The socket itself is made for the address connected to, whose family
    // the look-up tells.
    tell(SmtpStep::Opening);
    tell(SmtpStep::Opened);

    tell(SmtpStep::Resolving);
    server_ = lines_[0].line;
    size_t colon = server_.rfind(':');
    host_ = server_.substr(0, colon);
    // "[::1]", as an address is written beside a port.
    if (host_.size() > 2 && host_.front() == '[' && host_.back() == ']')
      host_ = host_.substr(1, host_.size() - 2);
    int port = colon == std::string::npos ? 25 : std::atoi(server_.c_str() + colon + 1);
    if (port <= 0 || port >= 65536) port = 25;
    const auto until = Clock::now() + options_.connectTimeout;
    std::vector<Address> addresses;
    if (int r = addressesOf(host_, port, until, cancel_, addresses)) return r;
    int connected = smtp::NoHost;
    for (size_t i = 0; i < addresses.size() && connected != 0 && connected != smtp::Cancelled; ++i) {
      tell(SmtpStep::Resolved, numericText(addresses[i]));
      tell(SmtpStep::Connecting);
      // An address that does not answer leaves those after it their share
      // of the time.
      const auto attemptUntil = i + 1 < addresses.size()
                                    ? Clock::now() + (until - Clock::now()) / int(addresses.size() - i)
                                    : until;
      connected = link_.connect(addresses[i], attemptUntil);
    }
    if (connected) return connected;
    tell(SmtpStep::Connected);

    if (port == options_.implicitTlsPort)
      if (int r = secure()) return r;

    std::string reply;
    if (int r = receive(reply)) return r;
    if (!hasCode(reply, "220")) return smtp::NoGreeting;

    tell(SmtpStep::SendingMessage);
    const MailLine& hello = lines_[1];
    handled(2);
    if (int r = command(hello.line, hello.line, reply)) return r;
    if (!hasCode(reply, hello.awaited)) return smtp::BadReply;
    tlsOffered_ = !link_.secure() && offersExtension(reply, "STARTTLS");
    if (tlsOffered_ && tls::available()) {
      std::string answer;
      if (int r = command("STARTTLS", "STARTTLS", answer)) return r;
      // A server that then refuses leaves a connection without TLS, where
      // no password goes.
      if (hasCode(answer, "220")) {
        if (int r = secure()) return r;
        // What the server said before counts no more (RFC 3207).
        if (int r = command(hello.line, hello.line, reply)) return r;
        if (!hasCode(reply, hello.awaited)) return smtp::BadReply;
      }
    }
    if (int r = authenticate(authMechanisms(reply))) return r;

    return sendMessage();
  }

  int secure() {
    tell(SmtpStep::Securing);
    if (int r = link_.startTls(host_, options_.replyTimeout)) return r;
    tell(SmtpStep::Secured, link_.session()->protocol());
    return 0;
  }

  int authenticate(const std::vector<std::string>& offered) {
    const std::string login = Base64Decode(lines_[2].line);
    const std::string password = Base64Decode(lines_[3].line);
    handled(4);
    if (login.empty()) return 0;
    auto offers = [&](const char* m) {
      return std::find(offered.begin(), offered.end(), m) != offered.end();
    };
    std::string reply;
    // CRAM-MD5 sends a digest, never the password: it may go without TLS.
    if (offers("CRAM-MD5") && crypto::functions()) {
      if (int r = expect("AUTH CRAM-MD5", {}, "334", reply)) return r;
      const std::string challenge = Base64Decode(reply.size() > 4 ? reply.substr(4) : std::string());
      return expect(Base64Encode(login + " " + CramMd5Response(challenge, password)), {}, "235", reply);
    }
    if (!offers("LOGIN") && !offers("PLAIN")) return 0;  // the server asks for none we have
    if (!link_.secure()) {
      const bool libraryWanted = tlsOffered_ || offers("CRAM-MD5");
      logLine(server_ + ": the password is not sent without TLS");
      return libraryWanted && !tls::available() ? smtp::NoTlsLibrary : smtp::Insecure;
    }
    const SmtpCertificate certificate = link_.session()->certificate();
    if (certificate.trust != tls::Trust::Verified) {
      logLine(server_ + ": the certificate of \"" + certificate.subject +
              "\" is not verified: " + certificate.detail);
      const bool trusted = options_.trust && options_.trust(server_, certificate);
      if (cancel_ && cancel_->cancelled()) return smtp::Cancelled;
      if (!trusted) return smtp::Untrusted;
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
      return expect(Base64Encode(std::string(1, '\0') + login + '\0' + password), kHiddenPassword, "235",
                    reply);
    }
    return 0;  // the server asks for none
  }

  int sendMessage() {
    std::string out;
    bool accepted = false;
    for (size_t i = 4; i < lines_.size(); ++i) {
      const MailLine& l = lines_[i];
      if (l.kind == MailLineKind::Data) appendStuffed(out, l.line);
      else out += std::string(clipped(l.line)) + "\r\n";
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

  int expect(const std::string& line, std::string_view shown, std::string_view code, std::string& reply) {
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
  const SmtpCancel* cancel_;
  Link link_;
  std::string server_;  // "host:port", as the queue names it
  std::string host_;
  bool tlsOffered_ = false;  // by STARTTLS on a connection without TLS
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

void SetNameLookupForTests(NameLookup lookup) { nameLookup = lookup; }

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
          reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest, &length);
  return hexDigits(digest, length);
}
