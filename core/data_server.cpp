#include "core/data_server.h"

#include <locale.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include "platform/runtime/failure_box.h"
#include "platform/store/pg_parameters.h"
#include "platform/store/pq_library.h"
#include "platform/store/store_status.h"
#include "platform/ui/window_controller.h"

namespace {

// The server's client library is not installed: no server can be reached.
std::string noClientText() {
  return std::string(" Не установлена библиотека ") + pq::kLibraryFile +
         " (клиент сервера PostgreSQL) !|| Без нее данные на сервере недоступны. Установите пакет libpq5 !";
}

namespace fs = std::filesystem;

const char kKeywords[] = "host, port, dbname, user, sslmode, sslrootcert, sslcert, sslkey и sslcrl";

// The keywords the address takes (the password only to be refused), and
// libpq's TLS modes.
constexpr std::string_view kKnown[] = {"host",    "port",        "dbname",  "user",   "password",
                                       "sslmode", "sslrootcert", "sslcert", "sslkey", "sslcrl"};
constexpr std::string_view kTlsModes[] = {"disable", "allow",     "prefer",
                                          "require", "verify-ca", "verify-full"};

// The address's TLS files, by libpq's keywords.
constexpr std::pair<std::string_view, std::string ServerAddress::*> kTlsFiles[] = {
    {"sslrootcert", &ServerAddress::sslrootcert},
    {"sslcert", &ServerAddress::sslcert},
    {"sslkey", &ServerAddress::sslkey},
    {"sslcrl", &ServerAddress::sslcrl}};

// One keyword's value put into the address; the reason, for the user, when
// it cannot be.
std::optional<std::string> assign(ServerAddress& a, std::string_view keyword, const std::string& value) {
  const auto file = std::find_if(std::begin(kTlsFiles), std::end(kTlsFiles),
                                 [&](const auto& f) { return f.first == keyword; });
  if (file != std::end(kTlsFiles)) {
    a.*(file->second) = value;
  } else if (keyword == "sslmode") {
    if (std::find(std::begin(kTlsModes), std::end(kTlsModes), value) == std::end(kTlsModes))
      return "Режим sslmode=" + value +
             " неизвестен: укажите disable, allow, prefer, require, verify-ca или verify-full";
    a.sslmode = value;
  } else if (keyword == "host") {
    a.host = value;
  } else if (keyword == "port") {
    int port = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (ec != std::errc() || end != value.data() + value.size() || port < 1 || port > 65535)
      return "Порт сервера " + value + " должен быть числом от 1 до 65535";
    a.port = port;
  } else if (keyword == "dbname") {
    a.database = value;
  } else if (keyword == "user") {
    a.user = value;
  } else if (keyword == "password") {
    return std::string("Пароль здесь не указывается: его берет файл ~/.pgpass, иначе программа спросит его");
  } else {
    return "Параметр " + std::string(keyword) + " не поддерживается: укажите только " + kKeywords;
  }
  return std::nullopt;
}

// libpq's reading of `text`: the keywords given, in libpq's order, or the
// English reason in `detail`.
// The library must be there.
std::optional<std::vector<std::pair<std::string, std::string>>> conninfo(const std::string& text,
                                                                         std::string& detail) {
  const pq::Functions& pq = pq::loaded();
  char* error = nullptr;
  PQconninfoOption* options = pq.PQconninfoParse(text.c_str(), &error);
  if (!options) {
    detail = error ? error : "out of memory";
    pq.PQfreemem(error);
    return std::nullopt;
  }
  std::vector<std::pair<std::string, std::string>> given;
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (o->val) given.emplace_back(o->keyword, o->val);
  pq.PQconninfoFree(options);
  return given;
}

// The text of a line up to its comment ('#' outside a quoted value).
std::string uncommented(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && quoted) {
      ++i;
    } else if (line[i] == '\'') {
      quoted = !quoted;
    } else if (line[i] == '#' && !quoted) {
      return std::string(line.substr(0, i));
    }
  }
  return std::string(line);
}

// The first keyword of `text` (pairs, or a URI's query) that is none of the
// address's: what libpq refused, told by its name. Empty when all are.
std::string foreignKeyword(std::string_view text) {
  const bool uri = text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
  if (uri) {
    const size_t query = text.find('?');
    if (query == std::string_view::npos) return {};
    text.remove_prefix(query + 1);
  }
  const char* separators = uri ? "&" : " \t";
  while (!text.empty()) {
    const size_t end = text.find_first_of(separators);
    const std::string_view token = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t equals = token.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    const std::string_view word = token.substr(0, equals);
    bool plain = true;
    for (char c : word) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (plain && std::find(std::begin(kKnown), std::end(kKnown), word) == std::end(kKnown))
      return std::string(word);
  }
  return {};
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\f\v") == std::string_view::npos; }

// The user libpq connects as: the one named, else the system user's name.
std::string user(const ServerAddress& a) {
  if (!a.user.empty()) return a.user;
  const passwd* pw = getpwuid(geteuid());
  return pw && pw->pw_name ? pw->pw_name : "";
}

// The SQLSTATE of a connection's failure, out of its verbose message
// ("FATAL:  3D000: database …"); empty when no server answered.
std::string sqlState(const std::string& message) {
  for (size_t at = message.find(":  "); at != std::string::npos; at = message.find(":  ", at + 1)) {
    const std::string_view code = std::string_view(message).substr(at + 3, 6);
    if (code.size() == 6 && code[5] == ':') {
      bool word = true;
      for (char c : code.substr(0, 5)) word = word && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'));
      if (word) return std::string(code.substr(0, 5));
    }
  }
  return {};
}

// libpq's words in English while it lives, whatever the language of the
// user's locale: a TLS failure carries no SQLSTATE and is told by its text
// alone. The thread's own locale: no other thread's words change.
class EnglishWords {
 public:
  EnglishWords() : c_(newlocale(LC_ALL_MASK, "C", locale_t(0))), was_(c_ ? uselocale(c_) : locale_t(0)) {}
  ~EnglishWords() {
    if (!c_) return;
    uselocale(was_);
    freelocale(c_);
  }
  EnglishWords(const EnglishWords&) = delete;
  EnglishWords& operator=(const EnglishWords&) = delete;

 private:
  locale_t c_, was_;
};

// The certificate or key file that libpq's `message` says it could not use
// ("root certificate file "/home/anna/.postgresql/root.crt" does not
// exist"); empty when it names none.
std::string tlsFileNamed(const std::string& message) {
  for (const std::string_view what : {"certificate file \"", "key file \""}) {
    const size_t at = message.find(what);
    if (at == std::string::npos) continue;
    const size_t from = at + what.size(), to = message.find('"', from);
    if (to != std::string::npos) return message.substr(from, to - from);
  }
  return {};
}

// The TLS failure that libpq's English `message` tells of; None when none.
ServerTrouble tlsTrouble(const std::string& message) {
  auto says = [&](const char* text) { return message.find(text) != std::string::npos; };
  if (says("server does not support SSL")) return ServerTrouble::TlsMissing;
  if (says("certificate verify failed")) return ServerTrouble::TlsUntrusted;
  if (says("does not match host name") || says("SSL certificate's name") ||
      says("SSL certificate's address") || says("host name from server certificate"))
    return ServerTrouble::TlsWrongName;
  if (!tlsFileNamed(message).empty()) return ServerTrouble::TlsFile;
  if (says("SSL")) return ServerTrouble::TlsFailed;
  return ServerTrouble::None;
}

// Passwords typed in this process, by server and user: every later
// connection to them finds it.
std::mutex typedMutex;
std::map<std::string, std::string> typedPasswords;

std::string typedKey(const ServerAddress& a) { return ServerName(a) + "\n" + user(a); }

}  // namespace

bool ParseServerFile(const std::string& path, std::string_view text, ServerAddress& address,
                     std::string& error) {
  if (!pq::functions()) {
    error = noClientText();
    return false;
  }
  ServerAddress read;
  std::map<std::string, int> seen;  // keyword: its line
  int number = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty() || number == 0) {
    ++number;
    const size_t end = text.find('\n');
    const std::string line = uncommented(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (blank(line)) {
      if (text.empty()) break;
      continue;
    }
    const std::string where = " Ошибка в строке " + std::to_string(number) + " файла " + path + " !|| ";
    std::string detail;
    const auto given = conninfo(line, detail);
    if (!given) {
      storeLog(path + ":" + std::to_string(number), detail);
      const std::string keyword = foreignKeyword(line);
      if (!keyword.empty()) {
        error = where + *assign(read, keyword, {}) + " !";
        return false;
      }
    }
    if (!given || given->size() != 1) {
      error = where + "Строка должна иметь вид параметр=значение, например host=192.168.1.10; допустимы " +
              kKeywords + " !";
      return false;
    }
    const auto& [keyword, value] = given->front();
    if (auto it = seen.find(keyword); it != seen.end()) {
      error = where + "Параметр " + keyword + " уже указан в строке " + std::to_string(it->second) + " !";
      return false;
    }
    seen[keyword] = number;
    if (auto reason = assign(read, keyword, value)) {
      error = where + *reason + " !";
      return false;
    }
  }
  if (read.database.empty()) {
    error = " В файле " + path +
            " не указана база данных !|| Добавьте строку dbname=имя базы данных на сервере !";
    return false;
  }
  address = read;
  return true;
}

bool ParseServerArgument(std::string_view text, ServerAddress& address, std::string& error) {
  if (!pq::functions()) {
    error = noClientText();
    return false;
  }
  const std::string where = " Ошибка в параметре --server !|| ";
  ServerAddress read;
  std::string detail;
  const auto given = conninfo(std::string(text), detail);
  if (!given) {
    storeLog("--server", detail);
    const std::string keyword = foreignKeyword(text);
    if (!keyword.empty()) {
      error = where + *assign(read, keyword, {}) + " !";
      return false;
    }
    error = where +
            "Укажите сервер в виде \"host=сервер dbname=база user=пользователь\" или "
            "postgresql://пользователь@сервер/база !";
    return false;
  }
  for (const auto& [keyword, value] : *given)
    if (auto reason = assign(read, keyword, value)) {
      error = where + *reason + " !";
      return false;
    }
  if (read.database.empty()) {
    error = where + "Не указана база данных (dbname) !";
    return false;
  }
  address = read;
  return true;
}

DataPlace FindDataPlace(const std::string& folder, const std::vector<std::string>& arguments) {
  DataPlace place;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    std::optional<std::string> value;
    if (a == "--server") {
      value = i + 1 < arguments.size() ? arguments[i + 1] : std::string();
      ++i;
    } else if (a.rfind("--server=", 0) == 0) {
      value = a.substr(9);
    }
    if (!value) continue;
    place.source = "параметре --server";
    place.kind = ParseServerArgument(*value, place.address, place.error) ? DataPlace::Kind::Server
                                                                         : DataPlace::Kind::Malformed;
  }
  if (!place.source.empty()) return place;

  const fs::path file = fs::path(folder) / kServerFileName;
  std::error_code ec;
  if (!fs::exists(file, ec)) return place;
  place.source = "файле " + file.string();
  place.fileBeside = fs::exists(fs::path(folder) / "work.db", ec);
  std::ifstream in(file, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (!in.good() && !in.eof()) {
    place.kind = DataPlace::Kind::Malformed;
    place.error = " Файл " + file.string() + " не может быть прочитан !";
    return place;
  }
  place.kind = ParseServerFile(file.string(), text, place.address, place.error) ? DataPlace::Kind::Server
                                                                                : DataPlace::Kind::Malformed;
  return place;
}

std::string ServerName(const ServerAddress& a) {
  return (a.host.empty() ? std::string("localhost") : a.host) + ":" +
         std::to_string(a.port > 0 ? a.port : 5432);
}

ServerTrouble ProbeServer(const ServerAddress& address, std::string& detail) {
  const pq::Functions* lib = pq::functions();
  if (!lib) return ServerTrouble::NoClient;
  const pq::Functions& pq = *lib;
  const EnglishWords english;
  const PgParameters parameters(address);
  PGconn* conn = pq.PQconnectStartParams(parameters.keys(), parameters.values(), 0);
  if (!conn) {
    detail = "out of memory";
    return ServerTrouble::Unreachable;
  }
  // Verbose, the server's refusal carries its SQLSTATE: the reason whatever
  // the language of the server's messages.
  pq.PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (pq.PQstatus(conn) != CONNECTION_BAD && state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
    pollfd fd{pq.PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (::poll(&fd, 1, int(left.count())) < 0 && errno != EINTR) break;
    state = pq.PQconnectPoll(conn);
  }
  ServerTrouble trouble = ServerTrouble::None;
  if (pq.PQstatus(conn) != CONNECTION_OK) {
    detail = pq.PQerrorMessage(conn);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    const std::string state = sqlState(detail);
    if (pq.PQconnectionNeedsPassword(conn)) trouble = ServerTrouble::NeedsPassword;
    else if (state == "28P01")
      trouble =
          pq.PQconnectionUsedPassword(conn) ? ServerTrouble::PasswordRefused : ServerTrouble::UserRefused;
    else if (state == "28000" || state == "42501") trouble = ServerTrouble::UserRefused;
    else if (state == "3D000") trouble = ServerTrouble::NoDatabase;
    else if (state.empty() && tlsTrouble(detail) != ServerTrouble::None) trouble = tlsTrouble(detail);
    else if (state.empty() || state == "57P03" || state.rfind("08", 0) == 0)
      trouble = ServerTrouble::Unreachable;
    else trouble = ServerTrouble::Refused;
  }
  pq.PQfinish(conn);
  return trouble;
}

std::string ServerTroubleText(ServerTrouble trouble, const DataPlace& place, const std::string& detail) {
  const ServerAddress& a = place.address;
  const std::string at = ServerName(a);
  const std::string base = a.database;
  const std::string who = user(a);
  // What another computer answering in the server's stead could be.
  const std::string impostor = "Соединение не установлено: от имени сервера мог ответить другой компьютер. ";
  switch (trouble) {
    case ServerTrouble::None: return {};
    case ServerTrouble::Unreachable:
      return " Сервер базы данных " + at +
             " не отвечает !|| Проверьте, что компьютер сервера включен и доступен "
             "по сети, а сервер PostgreSQL на нем запущен, и адрес сервера (host, port) в " +
             place.source + " !";
    case ServerTrouble::NoDatabase:
      return " На сервере " + at + " нет базы данных " + base + " !|| Проверьте имя базы данных (dbname) в " +
             place.source + " или создайте базу данных на сервере !";
    case ServerTrouble::UserRefused:
      return " Сервер базы данных " + at + " не допускает пользователя " + who + " к базе данных " + base +
             " !|| Проверьте имя пользователя (user) в " + place.source +
             " или разрешите ему вход на сервере !";
    case ServerTrouble::NeedsPassword:
      return " Сервер базы данных " + at + " требует пароль пользователя " + who +
             " !|| Укажите пароль в файле ~/.pgpass или введите его при запуске программы !";
    case ServerTrouble::PasswordRefused:
      return " Сервер базы данных " + at + " не принял пароль пользователя " + who +
             " !|| Проверьте пароль в файле ~/.pgpass или введите его при следующем запуске программы !";
    case ServerTrouble::Refused:
      return " Сервер базы данных " + at + " отказал в подключении к базе данных " + base +
             " !|| Попробуйте запустить программу позже; если отказ повторится, обратитесь к администратору "
             "сервера !";
    case ServerTrouble::Newer:
      return " База данных " + base + " на сервере " + at +
             " записана более новой версией программы !|| Эта "
             "версия программы может только показывать ее данные: изменения не будут сохранены !";
    case ServerTrouble::Foreign:
      return " База данных " + base + " на сервере " + at +
             " не является базой данных программы !|| База данных оставлена без изменений. Укажите в " +
             place.source + " другую базу данных (dbname) !";
    case ServerTrouble::MayNotCreate:
      return " Пользователю " + who + " не разрешено создавать таблицы в базе данных " + base +
             " на сервере " + at +
             " !|| База данных оставлена без изменений. Администратор сервера должен сделать пользователя " +
             who + " владельцем базы данных (ALTER DATABASE " + base + " OWNER TO " + who +
             ") или разрешить ему создавать в ней таблицы (GRANT CREATE ON SCHEMA public TO " + who + ") !";
    case ServerTrouble::Unusable:
      return " База данных " + base + " на сервере " + at +
             " не может быть открыта !|| Попробуйте запустить программу позже; если отказ повторится, "
             "обратитесь к администратору сервера !";
    case ServerTrouble::TlsMissing:
      return " Сервер базы данных " + at +
             " не поддерживает защищенное соединение (SSL) !|| Его требует sslmode" +
             (a.sslmode.empty() ? "" : "=" + a.sslmode) + " в " + place.source +
             ". Включите SSL на сервере (ssl = on) или измените sslmode в " + place.source + " !";
    case ServerTrouble::TlsUntrusted:
      return " Сертификат сервера базы данных " + at +
             " не прошел проверку !|| Он не подписан центром сертификации из файла " +
             (a.sslrootcert.empty() ? "~/.postgresql/root.crt" : a.sslrootcert) +
             ", просрочен или отозван. " + impostor + "Проверьте sslrootcert в " + place.source +
             " и сертификат сервера !";
    case ServerTrouble::TlsWrongName:
      return " Сертификат сервера базы данных " + at + " выдан на другое имя !|| " + impostor +
             "Укажите адрес сервера (host) в " + place.source +
             " так, как он записан в сертификате сервера !";
    case ServerTrouble::TlsFile: {
      const std::string file = tlsFileNamed(detail);
      return (file.empty() ? " Файлы сертификатов" : " Файл " + file) +
             " для защищенного соединения с сервером базы данных " + at +
             (file.empty() ? " не могут быть использованы" : " не может быть использован") +
             " !|| Проверьте, что файл есть и читается (а файл ключа sslkey доступен только его "
             "владельцу), и параметры sslrootcert, sslcert и sslkey в " +
             place.source + " !";
    }
    case ServerTrouble::TlsFailed:
      return " Защищенное соединение (SSL) с сервером базы данных " + at +
             " не установлено !|| Проверьте параметры sslmode, sslcert и sslkey в " + place.source +
             " и настройки SSL на сервере !";
    case ServerTrouble::NoClient: return noClientText();
    case ServerTrouble::Lost:
      return " Связь с сервером базы данных " + at +
             " потеряна !|| Последнее изменение могло не сохраниться. "
             "Проверьте сеть, запустите программу снова и проверьте последний документ !";
  }
  return {};
}

bool ReachServer(DataPlace& place) {
  ServerAddress& a = place.address;
  if (a.password.empty()) {
    std::lock_guard lock(typedMutex);
    if (auto it = typedPasswords.find(typedKey(a)); it != typedPasswords.end()) a.password = it->second;
  }
  int asked = 0;
  for (;;) {
    std::string detail;
    const ServerTrouble trouble = ProbeServer(a, detail);
    if (trouble == ServerTrouble::None) {
      if (!a.password.empty()) {
        std::lock_guard lock(typedMutex);
        typedPasswords[typedKey(a)] = a.password;
      }
      return true;
    }
    storeLog("server " + ServerName(a) + "/" + a.database, detail);
    const bool password =
        trouble == ServerTrouble::NeedsPassword || trouble == ServerTrouble::PasswordRefused;
    if (password && asked < 2) {
      std::string typed;
      if (!AskServerPassword(place, asked > 0 || trouble == ServerTrouble::PasswordRefused, typed))
        return false;
      a.password = typed;
      ++asked;
      continue;
    }
    tellFailure("Ошибка", ServerTroubleText(trouble, place, detail));
    return false;
  }
}

void ForgetTypedPasswordsForTests() {
  std::lock_guard lock(typedMutex);
  typedPasswords.clear();
}

bool AskServerPassword(const DataPlace& place, bool again, std::string& password) {
  std::string typed;
  std::string at = ServerName(place.address);
  std::string base = place.address.database;
  std::string who = user(place.address);
  bool confirmed = false;
  ui::WindowController w("Пароль", {.procedure = "AskServerPassword", .dialog = true});
  auto& group = w.group(" Сервер базы данных ");
  // No picture: nothing is cut, neither a long host name nor a password
  // (libpq and the server take one of any length).
  auto field = [&](const char* prompt, ui::Use use, ui::ControlOptions o, bool entry) {
    auto& row = group.row();
    row.prompt(prompt, {.width = 70});
    if (entry) row.entry(std::move(use), {}, std::move(o));
    else row.text(std::move(use), {}, std::move(o));
  };
  field("Сервер:", &at, {.name = "?SERVER", .width = 150}, false);
  field("База данных:", &base, {.name = "?DATABASE", .width = 150}, false);
  field("Пользователь:", &who, {.name = "?USER", .width = 150}, false);
  group.row().prompt("Пароль не принят сервером. Введите его еще раз.", {.name = "?AGAIN", .hidden = !again});
  field("Пароль:", &typed, {.name = "?PASSWORD", .password = true, .width = 150}, true);
  auto& buttons = w.row();
  buttons.stretch();
  auto& yes = buttons.button("Да", {.name = "?OK", .tip = "Подключиться к серверу", .isDefault = true});
  auto& no = buttons.button("Нет", {.name = "?CANCEL", .tip = "Отменить запуск", .isCancel = true});
  w.onAccepted(no, [&] { w.close(); });
  w.onAccepted(yes, [&] {
    confirmed = true;
    w.close();
  });
  w.run();
  if (confirmed) password = typed;
  return confirmed;
}
