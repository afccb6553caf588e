#include "documents/send_mail.h"

#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/mail/smtp.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error_reporter.h"
#include "platform/ui/events.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

namespace {

// Events the worker posts to the window.
constexpr int kStepShown = event::User + 301;   // value: a line of the list
constexpr int kPercent = event::User + 302;     // param: per cent done
constexpr int kRefused = event::User + 303;     // value: the server's reply
constexpr int kFinished = event::User + 304;    // param: the result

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
    case SmtpStep::SendingMessage: return "Отправка сообщения";
    case SmtpStep::Done: return "Отправка сообщения успешно завершена!";
    case SmtpStep::Resolved:
    case SmtpStep::Reply:
    case SmtpStep::Sent: return e.text;
    default: return {};
  }
}

// What the worker and the window share; the worker may outlive the window
// (a host lookup cannot be interrupted), so it holds its own reference.
struct Sending {
  MailQueue queue;
  SmtpCancel cancel;
  std::promise<int> result;
};

}  // namespace

void SetMailTimeouts(MailTimeouts t) {
  std::lock_guard lock(timeoutsMutex);
  timeouts = t;
}

Long SendMail(const std::string& server, Long port, const std::string& senderName,
              const std::string& sender, const std::string& recipientName,
              const std::string& recipient, const std::string& subject, const std::string& text,
              const std::string& attachment, const std::string& login, const std::string& password) {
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
    default:
      break;
  }

  Long result = smtp::Cancelled;
  std::vector<std::string> shown;
  int percent = 0;
  std::string percentText = "0 %";

  ui::WindowController w("Отправка информации на e-mail ...", {.procedure = "SendMail", .minSize = {220, 120},
                                                              .dialog = true});
  auto& list = w.list({{.title = "", .width = 210}}, {.name = "?LIST1", .height = 90});
  auto& group = w.group(" Выполнение операции ", {.name = "?GROUP1"});
  auto& row = group.row();
  auto& bar = row.progress({.name = "?EMAIL_PCOUNT", .width = 170});
  static_cast<ui::Container&>(row).text(&percentText, {},
                                        {.name = "?EMAIL_PCOUNT1", .align = ui::Align::Right, .width = 30});
  auto& buttons = w.row();
  buttons.stretch();
  auto& cancelButton = buttons.button("Отменить", {.name = "?BUTTON1", .tip = "Прервать отправку",
                                                   .isCancel = true});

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
      int r = RunSmtpDialogue(sending->queue, options, [&](const SmtpEvent& e) {
        if (e.step == SmtpStep::Progress) postTo(kPercent, {}, e.percent);
        else if (e.step == SmtpStep::Refused) postTo(kRefused, e.text);
        else if (std::string line = lineOf(e); !line.empty()) postTo(kStepShown, line);
      }, &sending->cancel);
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
  w.onEvent(kFinished, [&](const Event& e) {
    result = Long(e.param);
    finished = true;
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
