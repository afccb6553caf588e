#pragma once
// TLS for the SMTP dialogue through OpenSSL's libssl, opened at its first
// use as platform/crypto opens libcrypto: the program starts on a machine
// without it, and mail then goes without TLS wherever no password needs it.
//
// A session never touches the socket: the dialogue hands it the bytes the
// server sent and sends what it gives back, so that every wait stays the
// dialogue's own, bounded by its time-outs and woken by its cancel.
//
//   auto s = tls::Session::start("mail.shop.ru");   // null without libssl
//   while (s->handshake() == tls::Io::NeedsInput) { send(s->output()); s->input(recv()); }
//   send(s->output());

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace tls {

// The file opened; a refusal for want of it names it.
inline constexpr const char* kLibraryFile = "libssl.so.3";

// True once the library and every function the sessions call are loaded.
bool available();

// Tests: the file opened instead of kLibraryFile ("" for it again); a file
// that does not exist stands for a machine without the library.
void setLibraryFileForTests(std::string file);

// What the verification of the server's certificate came to, against the
// system's certificate authorities and the server's name or address.
enum class Trust {
  Verified,
  SelfSigned,     // signed by itself (or a chain ending in such a root)
  UnknownIssuer,  // by an authority the system does not know
  Expired,
  NotYetValid,
  OtherName,  // issued for another name or address than the server's
  Invalid,    // anything else: revoked, a bad signature, …
};

struct Certificate {
  Trust trust = Trust::Invalid;
  std::string subject;      // the subject's common name (UTF-8)
  std::string issuer;       // the issuer's common name
  std::string fingerprint;  // SHA-256 of the certificate: "AB:CD:…", 32 pairs
  std::time_t notAfter = 0;
  std::string detail;  // OpenSSL's word on the verification, for the log
};

enum class Io {
  Done,        // the step is complete
  NeedsInput,  // send output(), then hand over what the server sends next
  Failed,      // see failure()
  Closed,      // the server ended the session (read only)
};

class Session {
 public:
  // A client session for `host` (its name goes in SNI and is what the
  // certificate must name; an IP address is checked as such). Null when the
  // library cannot be loaded.
  static std::unique_ptr<Session> start(const std::string& host);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The bytes the server sent, in order.
  void input(const char* data, size_t size);
  // The bytes to send to the server now (taken: the next call gives the next).
  std::string output();

  Io handshake();
  // Appends what could be decrypted to `plain`: Done when anything was,
  // NeedsInput when more must come first.
  Io read(std::string& plain);
  // Encrypts all of `plain` into output().
  Io write(std::string_view plain);

  // After the handshake.
  Certificate certificate() const;
  std::string protocol() const;  // "TLSv1.3"
  // OpenSSL's errors of the last failed step, for the developer's log.
  std::string failure() const { return failure_; }

 private:
  struct Handles;
  explicit Session(std::unique_ptr<Handles> handles);
  Io outcome(int result);

  std::unique_ptr<Handles> h_;
  std::string failure_;
};

}  // namespace tls
