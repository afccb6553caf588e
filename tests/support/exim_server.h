#pragma once
// An exim mail server of the test's own: started from Debian's exim4 binary
// with a configuration written here, listening on 127.0.0.1 at a free
// unprivileged port, spooling into the test's folder and delivering every
// message it accepts into a maildir there. The system's own exim and its
// configuration are never touched.
//
//   EximServer exim(folder, {.mechanisms = {"CRAM-MD5"}});
//   … send to 127.0.0.1:exim.port() as "user" / "secret" …
//   std::vector<std::string> mail = exim.waitForMessages(1);

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class EximServer {
 public:
  struct Options {
    // Offered authentication mechanisms: any of "CRAM-MD5", "LOGIN", "PLAIN".
    std::vector<std::string> mechanisms = {};
    std::string login = "user";
    std::string password = "secret";
    std::string refused = "refused@localhost";  // a recipient answered 550
  };

  static constexpr const char* kBinary = "/usr/sbin/exim4";
  static bool available() { return ::access(kBinary, X_OK) == 0; }

  EximServer(const std::filesystem::path& folder, Options options)
      : root_(folder / "exim"), options_(std::move(options)) {
    namespace fs = std::filesystem;
    fs::create_directories(root_ / "spool");
    fs::create_directories(root_ / "log");
    fs::create_directories(maildir() / "new");
    fs::create_directories(maildir() / "cur");
    fs::create_directories(maildir() / "tmp");
    // Exim will not deliver as root: then the mail goes in as nobody, who
    // must reach the maildir through the test's folders.
    for (const fs::path& up : {folder, root_})
      fs::permissions(up, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    for (const char* d : {"", "new", "cur", "tmp"})
      fs::permissions(maildir() / d, fs::perms::all, fs::perm_options::replace);
    for (int attempt = 0; attempt < 5 && !pid_; ++attempt) start(freePort());
  }

  ~EximServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status;
      ::waitpid(pid_, &status, 0);
    }
  }
  EximServer(const EximServer&) = delete;
  EximServer& operator=(const EximServer&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }

  // The messages delivered so far, as exim wrote them, once there are
  // `count` of them (or after `timeout`).
  std::vector<std::string> waitForMessages(size_t count,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    auto until = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> messages;
    for (;;) {
      messages.clear();
      std::vector<std::filesystem::path> files;
      for (const auto& e : std::filesystem::directory_iterator(maildir() / "new")) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        messages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      if (messages.size() >= count || std::chrono::steady_clock::now() > until) return messages;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::vector<std::filesystem::path> messageFiles() const {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(maildir() / "new")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }

 private:
  std::filesystem::path maildir() const { return root_ / "mail"; }

  static int freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
  }

  std::string configuration() const {
    const bool root = ::geteuid() == 0;
    const std::string user = ::getpwuid(::geteuid())->pw_name;
    const std::string group = ::getgrgid(::getegid())->gr_name;
    const std::string deliverAs = root ? "nobody" : user;
    const std::string deliverGroup = root ? "nogroup" : group;
    const std::string dir = root_.string();
    std::string c;
    c += "exim_user = " + user + "\nexim_group = " + group + "\n";
    c += "never_users =\ntrusted_users = " + user + "\n";
    c += "keep_environment =\ntls_advertise_hosts =\n";
    c += "spool_directory = " + dir + "/spool\nlog_file_path = " + dir + "/log/%slog\n";
    c += "primary_hostname = localhost\nlocal_interfaces = 127.0.0.1\n";
    c += "acl_smtp_rcpt = check_rcpt\n";
    c += "\nbegin acl\ncheck_rcpt:\n  deny recipients = " + options_.refused +
         "\n       message = no such mailbox\n  accept\n";
    c += "\nbegin routers\nall:\n  driver = accept\n  transport = box\n";
    c += "\nbegin transports\nbox:\n  driver = appendfile\n  maildir_format\n  directory = " + dir +
         "/mail\n  create_directory = false\n  user = " + deliverAs + "\n  group = " + deliverGroup +
         "\n  mode = 0644\n";
    c += "\nbegin authenticators\n";
    const std::string login = options_.login, password = options_.password;
    for (const std::string& m : options_.mechanisms) {
      if (m == "CRAM-MD5")
        c += "cram:\n  driver = cram_md5\n  public_name = CRAM-MD5\n  server_secret = ${if eq{$auth1}{" +
             login + "}{" + password + "}fail}\n";
      if (m == "PLAIN")
        c += "plain:\n  driver = plaintext\n  public_name = PLAIN\n  server_prompts = :\n"
             "  server_condition = ${if and {{eq{$auth2}{" + login + "}}{eq{$auth3}{" + password + "}}}}\n";
      if (m == "LOGIN")
        c += "login:\n  driver = plaintext\n  public_name = LOGIN\n  server_prompts = Username:: : Password::\n"
             "  server_condition = ${if and {{eq{$auth1}{" + login + "}}{eq{$auth2}{" + password + "}}}}\n";
    }
    return c;
  }

  void start(int port) {
    const std::string conf = (root_ / "exim.conf").string();
    std::ofstream(conf) << configuration();
    const std::string portText = std::to_string(port);
    const std::string pidFile = (root_ / "exim.pid").string();
    // -bdf: a daemon in the foreground, a child of this process; -odi:
    // each message delivered before its sender is answered.
    std::vector<std::string> args = {kBinary, "-C", conf, "-bdf", "-oX", portText, "-oP", pidFile, "-odi"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (root_ / "log" / "stdout").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, kBinary, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return;
    // Ready once it takes connections; gone when the port was taken meanwhile.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      int status;
      if (::waitpid(pid, &status, WNOHANG) == pid) return;
      int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(uint16_t(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(s);
      if (up) {
        pid_ = pid;
        port_ = port;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    int status;
    ::waitpid(pid, &status, 0);
  }

  std::filesystem::path root_;
  Options options_;
  pid_t pid_ = 0;
  int port_ = 0;
};
