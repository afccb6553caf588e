#include "documents/send_mail.h"

#include <ctime>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/mail/smtp.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/events.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

namespace {

// Events the worker posts to the window.
constexpr int kStepShown = event::User + 301;  // value: a line of the list
constexpr int kPercent = event::User + 302;    // param: per cent done
constexpr int kRefused = event::User + 303;    // value: the server's reply
constexpr int kFinished = event::User + 304;   // param: the result
constexpr int kTrust = event::User + 305;      // the worker asks about Sending::certificate

// The certificate last trusted by the user: "host:port fingerprint".
constexpr const char* kTrustedCertificate = "MailCertificate";

// How long the window waits for a cancelled dialogue before it leaves it.
constexpr auto kCancelWait = std::chrono::milliseconds(900);

std::mutex timeoutsMutex;
MailTimeouts timeouts;

MailTimeouts currentTimeouts() {
  std::lock_guard lock(timeoutsMutex);
  return timeouts;
}

// The line the list shows for a step of the dialogue ("" for none).
std::string lineOf(const SmtpEvent& e) {
  switch (e.step) {
    case SmtpStep::Starting: return "Инициализация сокета";
    case SmtpStep::Started: return "Инициализация сокета OK!";
    case SmtpStep::Opening: return "Получение сокета";
    case SmtpStep::Opened: return "Получение сокета OK!";
    case SmtpStep::Resolving: return "Получение хоста";
    case SmtpStep::Connecting: return "Соединение с сервером";
    case SmtpStep::Connected: return "Соединение с сервером OK!";
    case SmtpStep::Securing: return "Установка защищенного соединения";
    case SmtpStep::Secured: return "Защищенное соединение (" + e.text + ") OK!";
    case SmtpStep::SendingMessage: return "Отправка сообщения";
    case SmtpStep::Done: return "Отправка сообщения успешно завершена!";
    case SmtpStep::Resolved:
    case SmtpStep::Reply:
    case SmtpStep::Sent: return e.text;
    default: return {};
  }
}

// What the worker and the window share; the worker may outlive the window
// (the window leaves a cancelled dialogue that does not end at once), so it
// holds its own reference.
struct Sending {
  MailQueue queue;
  SmtpCancel cancel;
  std::promise<int> result;
  // Asked once at most: the certificate that is not verified, and whether
  // the user trusts it.
  std::string server;
  SmtpCertificate certificate;
  std::promise<bool> trusted;
};

// Why the certificate is not verified, as the question says it.
std::string whyUntrusted(tls::Trust trust) {
  switch (trust) {
    case tls::Trust::SelfSigned: return "сертификат самоподписанный";
    case tls::Trust::UnknownIssuer: return "сертификат выдан неизвестным центром сертификации";
    case tls::Trust::Expired: return "срок действия сертификата истек";
    case tls::Trust::NotYetValid: return "срок действия сертификата еще не начался";
    case tls::Trust::OtherName: return "сертификат выдан для другого имени сервера";
    default: return "сертификат не прошел проверку";
  }
}

// Whether the password may go to `server` (host:port) over TLS whose
// certificate the system does not verify: the user decides, once per
// certificate, and is asked again when the server shows another one. A
// small firm's own server often has a certificate made by itself.
bool TrustCertificate(const std::string& server, const SmtpCertificate& c) {
  SettingsStore& store = AppSettingsStore();
  const std::string pin = server + " " + c.fingerprint;
  const std::string kept = store.get("", kTrustedCertificate);
  if (!c.fingerprint.empty() && kept == pin) return true;
  const std::string host = server.substr(0, server.rfind(':'));
  const bool changed = kept.rfind(server + " ", 0) == 0;
  std::string text =
      " Сертификат почтового сервера " + host +
      (changed ? " изменился после прошлой отправки и не подтвержден: " : " не подтвержден: ") +
      whyUntrusted(c.trust) + " !|";
  if (!c.subject.empty()) text += "Выдан для: " + c.subject + "|";
  if (!c.issuer.empty()) text += "Кем выдан: " + c.issuer + "|";
  if (c.notAfter) {
    std::tm t{};
    ::gmtime_r(&c.notAfter, &t);
    char date[32];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    text += std::string("Действителен до: ") + date + "|";
  }
  // 32 pairs: two lines of 16.
  text += "Отпечаток SHA-256:|" + c.fingerprint.substr(0, 47) + "|" +
          (c.fingerprint.size() > 48 ? c.fingerprint.substr(48) + "|" : "");
  text += " Доверять этому сертификату и отправить серверу пароль ?";
  if (ui::message(text, "Сертификат сервера", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                  ui::button::No) != ui::button::Yes)
    return false;
  store.set("", kTrustedCertificate, pin);
  return true;
}

// The message of a sending that the dialogue refused before any password
// left, naming the server as the user gave it ("" for the others).
std::string refusalOf(int result, const std::string& server) {
  switch (result) {
    case smtp::Insecure:
      return " Почтовый сервер " + server +
             " не предлагает защищенного соединения (TLS):| пароль не может быть передан открытым "
             "текстом и не отправлен !";
    case smtp::NoTlsLibrary:
      return std::string(" Не найдена библиотека шифрования ") + tls::kLibraryFile +
             ":| защищенное соединение с почтовым сервером " + server + " невозможно !";
    case smtp::TlsFailed:
      return " Не удалось установить защищенное соединение с почтовым сервером " + server + " !";
    default: return {};
  }
}

}  // namespace

bool MailFailureTold(Long result) {
  switch (result) {
    case smtp::NoAttachment:
    case smtp::Insecure:
    case smtp::NoTlsLibrary:
    case smtp::TlsFailed:
    case smtp::Untrusted:  // the user said no to the certificate
      return true;
    default: return false;
  }
}

void SetMailTimeouts(MailTimeouts t) {
  std::lock_guard lock(timeoutsMutex);
  timeouts = t;
}

Long SendMail(const std::string& server, Long port, const std::string& senderName, const std::string& sender,
              const std::string& recipientName, const std::string& recipient, const std::string& subject,
              const std::string& text, const std::string& attachment, const std::string& login,
              const std::string& password) {
  if (stripBlanks(server).empty()) return smtp::NoServer;
  if (stripBlanks(sender).empty()) return smtp::NoSender;
  if (stripBlanks(recipient).empty()) return smtp::NoRecipient;
  ProcedureName procedure("SendMail");

  auto sending = std::make_shared<Sending>();
  MailQueue& q = sending->queue;
  SetMailServer(q, server, int(port), login, password);
  SetMailSender(q, sender, senderName);
  AddMailRecipient(q, recipient, recipientName);
  SetMailSubject(q, subject);
  AddMailText(q, text);
  switch (AddMailAttachment(q, attachment)) {
    case AttachmentResult::CannotRead:
      // The message is not sent without what it was meant to carry.
      ui::message("Ошибка открытия файла", "", ui::MessageIcon::Exclamation);
      return smtp::NoAttachment;
    case AttachmentResult::NotText:
      ui::message("Не ASCII файл!|Не могу сконвертировать в Quoted Printable!", "",
                  ui::MessageIcon::Exclamation);
      return smtp::NoAttachment;
    default: break;
  }

  Long result = smtp::Cancelled;
  std::vector<std::string> shown;
  int percent = 0;
  std::string percentText = "0 %";

  ui::WindowController w("Отправка информации на e-mail ...",
                         {.procedure = "SendMail", .minSize = {220, 120}, .dialog = true});
  auto& list = w.list({{.title = "", .width = 210}}, {.name = "?LIST1", .height = 90});
  auto& group = w.group(" Выполнение операции ", {.name = "?GROUP1"});
  auto& row = group.row();
  auto& bar = row.progress({.name = "?EMAIL_PCOUNT", .width = 170});
  static_cast<ui::Container&>(row).text(&percentText, {},
                                        {.name = "?EMAIL_PCOUNT1", .align = ui::Align::Right, .width = 30});
  auto& buttons = w.row();
  buttons.stretch();
  auto& cancelButton =
      buttons.button("Отменить", {.name = "?BUTTON1", .tip = "Прервать отправку", .isCancel = true});

  const int thread = currentThread();
  const int window = w.id();
  auto postTo = [thread, window](int code, std::string value = {}, int64_t param = 0) {
    Event e;
    e.code = code;
    e.value = std::move(value);
    e.param = param;
    e.data = ui::WindowTag{window};
    ::post(thread, std::move(e));
  };
  std::future<int> done = sending->result.get_future();
  bool finished = false;
  bool cancelling = false;
  auto cancel = [&] {
    if (cancelling) return;
    cancelling = true;
    sending->cancel.cancel();
    // A dialogue that does not end at once is left to end on its own.
    if (done.wait_for(kCancelWait) != std::future_status::ready) w.close();
  };

  w.onOpen([&] {
    const MailTimeouts t = currentTimeouts();
    std::thread([sending, postTo, t] {
      SmtpOptions options{.connectTimeout = t.connect, .replyTimeout = t.reply};
      options.trust = [&sending, &postTo](const std::string& server, const SmtpCertificate& c) {
        sending->server = server;
        sending->certificate = c;
        std::future<bool> answer = sending->trusted.get_future();
        postTo(kTrust);
        while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
          if (sending->cancel.cancelled()) return false;
        return answer.get();
      };
      int r = RunSmtpDialogue(
          sending->queue, options,
          [&](const SmtpEvent& e) {
            if (e.step == SmtpStep::Progress) postTo(kPercent, {}, e.percent);
            else if (e.step == SmtpStep::Refused) postTo(kRefused, e.text);
            else if (std::string line = lineOf(e); !line.empty()) postTo(kStepShown, line);
          },
          &sending->cancel);
      sending->result.set_value(r);
      postTo(kFinished, {}, r);
    }).detach();
  });
  w.onEvent(kStepShown, [&](const Event& e) {
    shown.push_back(std::string(utf8Left(e.value, 80)));
    ui::ListPage page;
    for (const std::string& line : shown) page.rows.push_back({.cells = {{.text = line}}});
    page.selected = int(page.rows.size());
    list.setPage(std::move(page));
  });
  w.onEvent(kPercent, [&](const Event& e) {
    percent = int(e.param);
    bar.setPercent(percent);
    percentText = std::to_string(percent) + " %";
  });
  w.onEvent(kRefused, [&](const Event& e) {
    ui::message("Ошибка: " + e.value +
                    "|Удалите неправильный адрес из списка доставки| и повторите операцию отправки "
                    "сообщения заново!",
                "Сервер отклонил адрес получателя!", ui::MessageIcon::Exclamation);
  });
  w.onEvent(kTrust, [&](const Event&) {
    sending->trusted.set_value(TrustCertificate(sending->server, sending->certificate));
  });
  w.onEvent(kFinished, [&](const Event& e) {
    result = Long(e.param);
    finished = true;
    if (std::string refusal = refusalOf(int(result), std::string(stripBlanks(server))); !refusal.empty())
      ui::message(refusal, "Сообщение не отправлено", ui::MessageIcon::Exclamation);
    w.close();
  });
  w.onAccepted(cancelButton, cancel);
  w.onCloseRequest([&] {
    cancel();
    return finished || w.event().code != event::CloseWindow;
  });
  w.onClosed([&] {
    if (!finished) sending->cancel.cancel();
  });
  w.run();

  if (!finished && done.wait_for(kCancelWait) == std::future_status::ready) result = done.get();
  return result;
}
