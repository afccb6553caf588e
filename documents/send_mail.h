#pragma once
// Sending one mail message with a text and at most one attached file,
// while the window "Отправка информации на e-mail ..." lists each step and
// the server's replies. The dialogue runs on a worker of its own, so the
// window stays responsive; "Отменить", its close box and the program's
// close-down end it at once.

#include <chrono>
#include <string>

#include "platform/store/schema.h"

// The result: 0 sent; 1 no server, 2 no sender address, 3 no recipient
// address (no window opens); 4 the attachment cannot be read or sent; 5 the
// host is not found; 6 the server is no valid IPv4 address; 7 no greeting;
// 8 a reply other than the one awaited (a refused recipient is told); the
// password not sent: 9 the server offers neither TLS nor CRAM-MD5, 10 the
// TLS library is missing, 11 TLS could not be set up (each told), 12 the
// user did not trust the server's certificate; −1 ended before any
// outcome; above 10000 a system error of the connection. A port of 0 means
// 25; 465 means TLS from the connection's start. A certificate the system
// does not verify is shown to the user, who may trust it: the answer is
// kept for that server until it shows another one.
Long SendMail(const std::string& server, Long port, const std::string& senderName, const std::string& sender,
              const std::string& recipientName, const std::string& recipient, const std::string& subject,
              const std::string& text, const std::string& attachment, const std::string& login,
              const std::string& password);

// Whether SendMail told the user itself why the message was not sent, so
// that its caller adds no message of its own.
bool MailFailureTold(Long result);

// Time-outs of the dialogue (tests shorten them).
struct MailTimeouts {
  std::chrono::milliseconds connect{20000};
  std::chrono::milliseconds reply{60000};
};
void SetMailTimeouts(MailTimeouts timeouts);
