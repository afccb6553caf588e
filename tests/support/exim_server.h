#pragma once
// An exim mail server of the test's own: started from Debian's exim4 binary
// with a configuration written here, listening on 127.0.0.1 (and ::1 when
// asked) at a free unprivileged port, spooling into the test's folder and
// delivering every message it accepts into a maildir there. Given a
// certificate it offers STARTTLS there and speaks TLS from the first byte
// on a second port. The system's own exim and its configuration are never
// touched.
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
#include <utility>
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
    // PEM files of the server's certificate and key: STARTTLS on port(),
    // TLS at once on tlsPort().
    std::filesystem::path certificate = {}, privateKey = {};
    bool ipv6 = false;  // listen on ::1 too
  };

  static constexpr const char* kBinary = "/usr/sbin/exim4";
  // What the main log says of every AUTH command, before the mechanism.
  static constexpr const char* kAuthTried = "AUTH tried:";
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
    for (int attempt = 0; attempt < 5 && !pid_; ++attempt) {
      auto ports = freePorts();
      start(ports.first, ports.second);
    }
  }

  // The daemon leads a process group of its own: the children it forked for
  // a connection go with it, so that none writes its log into the test's
  // folder after the folder is removed.
  ~EximServer() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGTERM);
      int status;
      ::waitpid(pid_, &status, 0);
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (::kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EximServer(const EximServer&) = delete;
  EximServer& operator=(const EximServer&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  int tlsPort() const { return tlsPort_; }  // with a certificate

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

  // Two ports free at once.
  static std::pair<int, int> freePorts() {
    int ports[2], sockets[2];
    for (int i = 0; i < 2; ++i) {
      sockets[i] = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t len = sizeof a;
      ::bind(sockets[i], reinterpret_cast<sockaddr*>(&a), sizeof a);
      ::getsockname(sockets[i], reinterpret_cast<sockaddr*>(&a), &len);
      ports[i] = ntohs(a.sin_port);
    }
    for (int s : sockets) ::close(s);
    return {ports[0], ports[1]};
  }

  std::string configuration(int port, int tlsPort) const {
    const bool root = ::geteuid() == 0;
    const std::string user = ::getpwuid(::geteuid())->pw_name;
    const std::string group = ::getgrgid(::getegid())->gr_name;
    const std::string deliverAs = root ? "nobody" : user;
    const std::string deliverGroup = root ? "nogroup" : group;
    const std::string dir = root_.string();
    std::string c;
    c += "exim_user = " + user + "\nexim_group = " + group + "\n";
    c += "never_users =\ntrusted_users = " + user + "\n";
    c += "keep_environment =\n";
    const bool tls = !options_.certificate.empty();
    if (tls) {
      c += "tls_advertise_hosts = *\ntls_certificate = " + options_.certificate.string() +
           "\ntls_privatekey = " + options_.privateKey.string() + "\n";
      c += "daemon_smtp_ports = " + std::to_string(port) + " : " + std::to_string(tlsPort) +
           "\ntls_on_connect_ports = " + std::to_string(tlsPort) + "\n";
    } else {
      c += "tls_advertise_hosts =\ndaemon_smtp_ports = " + std::to_string(port) + "\n";
    }
    c += "spool_directory = " + dir + "/spool\nlog_file_path = " + dir + "/log/%slog\n";
    c += "primary_hostname = localhost\n";
    c += options_.ipv6 ? "local_interfaces = <; 127.0.0.1 ; ::1\n" : "local_interfaces = 127.0.0.1\n";
    c += "acl_smtp_rcpt = check_rcpt\nacl_smtp_auth = check_auth\n";
    c += "\nbegin acl\ncheck_rcpt:\n  deny recipients = " + options_.refused +
         "\n       message = no such mailbox\n  accept\n";
    c += "check_auth:\n  accept logwrite = " + std::string(kAuthTried) + " $smtp_command_argument\n";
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
             "  server_condition = ${if and {{eq{$auth2}{" +
             login + "}}{eq{$auth3}{" + password + "}}}}\n";
      if (m == "LOGIN")
        c += "login:\n  driver = plaintext\n  public_name = LOGIN\n  server_prompts = Username:: : "
             "Password::\n"
             "  server_condition = ${if and {{eq{$auth1}{" +
             login + "}}{eq{$auth2}{" + password + "}}}}\n";
    }
    return c;
  }

  void start(int port, int tlsPort) {
    const std::string conf = (root_ / "exim.conf").string();
    std::ofstream(conf) << configuration(port, tlsPort);
    const std::string pidFile = (root_ / "exim.pid").string();
    // -bdf: a daemon in the foreground, a child of this process; -odi:
    // each message delivered before its sender is answered.
    std::vector<std::string> args = {kBinary, "-C", conf, "-bdf", "-oP", pidFile, "-odi"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (root_ / "log" / "stdout").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, kBinary, &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return;
    // Ready once every address and port it listens on takes connections
    // (it binds them one after another: a test on ::1 or on the TLS port
    // was refused when the first alone was waited for); gone when a port
    // was taken meanwhile.
    const bool tls = !options_.certificate.empty();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      int status;
      if (::waitpid(pid, &status, WNOHANG) == pid) return;
      bool up = takesConnections(false, port) && (!tls || takesConnections(false, tlsPort)) &&
                (!options_.ipv6 || (takesConnections(true, port) && (!tls || takesConnections(true, tlsPort))));
      if (up) {
        pid_ = pid;
        port_ = port;
        if (!options_.certificate.empty()) tlsPort_ = tlsPort;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid, SIGKILL);
    int status;
    ::waitpid(pid, &status, 0);
  }

  static bool takesConnections(bool ipv6, int port) {
    int s = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    bool up;
    if (ipv6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_port = htons(uint16_t(port));
      a.sin6_addr = in6addr_loopback;
      up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(uint16_t(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ::close(s);
    return up;
  }

  std::filesystem::path root_;
  Options options_;
  pid_t pid_ = 0;
  int port_ = 0;
  int tlsPort_ = 0;
};
