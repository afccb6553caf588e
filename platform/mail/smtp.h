#pragma once
// The SMTP dialogue that sends a MailQueue: connect (IPv6 or IPv4), greet,
// secure the connection with TLS (at once on port 465, else by STARTTLS
// whenever the server offers it, greeting again after it), authenticate
// (CRAM-MD5, LOGIN or PLAIN, whichever the server offers first in that
// order), then the envelope and the message, reply by reply.
//
// A password never goes in clear: without TLS only CRAM-MD5, which sends a
// digest, may be used, and a server that offers neither gets no password
// (smtp::Insecure). Over TLS whose certificate the system does not verify
// for the server's name, LOGIN and PLAIN wait for SmtpOptions::trust.
//
// It blocks the thread that runs it, so a window runs it on a worker and
// hears each step through the observer (called on the worker). Every wait,
// the name's look-up and the connect included, has a time-out, and cancel()
// from any thread ends the dialogue at once.

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/mail/mail_queue.h"
#include "platform/mail/tls.h"

struct addrinfo;

// Results of a dialogue (and of a sending that never got as far).
namespace smtp {
constexpr int Sent = 0;      // the server took the message
constexpr int NoServer = 1;  // nothing to connect to
constexpr int NoSender = 2;
constexpr int NoRecipient = 3;
constexpr int NoAttachment = 4;  // the attachment could not be read or encoded
constexpr int NoHost = 5;        // the host name does not resolve
constexpr int BadAddress = 6;    // digits and dots that are no IPv4 address
constexpr int NoGreeting = 7;    // the greeting is not "220"
constexpr int BadReply = 8;      // a reply other than the one awaited
// The password is not sent:
constexpr int Insecure = 9;       // the server offers neither TLS nor CRAM-MD5
constexpr int NoTlsLibrary = 10;  // TLS is needed and tls::kLibraryFile is missing
constexpr int TlsFailed = 11;     // the TLS handshake failed, or the server broke STARTTLS's rules
constexpr int Untrusted = 12;     // the certificate is not verified and was not trusted
constexpr int Cancelled = -1;     // ended before any outcome
// A system error of the connection: this plus its errno (a time-out is
// SocketError + ETIMEDOUT).
constexpr int SocketError = 10000;
}  // namespace smtp

// What the dialogue tells its observer, in order.
enum class SmtpStep {
  Starting,  // the sockets start
  Started,
  Opening,  // a socket is made
  Opened,
  Resolving,  // the host is looked up
  Resolved,   // text: the address connected to
  Connecting,
  Connected,
  Securing,        // the TLS handshake starts
  Secured,         // text: the protocol ("TLSv1.3")
  Reply,           // text: one line of a server's reply
  SendingMessage,  // the message begins: EHLO
  Sent,            // text: a command as sent (a password as asterisks)
  Refused,         // text: the reply refusing the recipient (550)
  Progress,        // percent: lines of the queue handled
  Done,            // the server took the message
};

struct SmtpEvent {
  SmtpStep step;
  std::string text;
  int percent = 0;
};

using SmtpCertificate = tls::Certificate;

struct SmtpOptions {
  // The name's look-up and the connect together.
  std::chrono::milliseconds connectTimeout{20000};
  std::chrono::milliseconds replyTimeout{60000};
  std::time_t now = 0;  // the Date field's time; 0: the clock's
  // The port where TLS starts with the connection (RFC 8314); tests stand
  // another in for it.
  int implicitTlsPort = 465;
  // Asked on the worker before LOGIN or PLAIN sends the password to a server
  // whose certificate is not verified (`server` as the queue names it,
  // "host:port"): true sends it. It may wait for the user; the dialogue's
  // cancel still ends the dialogue when it returns. Unset: never sent.
  std::function<bool(const std::string& server, const SmtpCertificate&)> trust = {};
};

// Ends a running dialogue from another thread: its waits wake at once.
class SmtpCancel {
 public:
  SmtpCancel();
  ~SmtpCancel();
  SmtpCancel(const SmtpCancel&) = delete;
  SmtpCancel& operator=(const SmtpCancel&) = delete;

  void cancel();
  bool cancelled() const { return cancelled_; }
  int fd() const { return fd_; }  // readable once cancelled

 private:
  int fd_ = -1;
  std::atomic<bool> cancelled_{false};
};

// Completes the queue (completeMail) and runs the dialogue; the result is
// one of smtp::…, never NoServer … NoAttachment.
int RunSmtpDialogue(MailQueue& queue, const SmtpOptions& options,
                    const std::function<void(const SmtpEvent&)>& observer,
                    const SmtpCancel* cancel = nullptr);

// Tests: the look-up of a server's name instead of getaddrinfo (nullptr for
// it again), to stand for a name server that does not answer.
using NameLookup = int (*)(const char* host, const char* service, const addrinfo* hints, addrinfo** found);
void SetNameLookupForTests(NameLookup lookup);

// The CRAM-MD5 answer to a challenge: HMAC-MD5 of the challenge keyed with
// the password, as 32 lower-case hexadecimal digits.
std::string CramMd5Response(std::string_view challenge, std::string_view password);
