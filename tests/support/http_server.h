#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of downloads: started on a
// free port when made, stopped (every connection closed) when destroyed.
// Each path answers as the test says; any other path answers 404.
//
//   HttpTestServer server;
//   server.file("/DownLoad/bank.ini", iniText);
//   server.redirect("/old.zip", server.url("/new.zip"));
//   server.status("/gone.zip", 404, "<html>Not Found</html>");
//   server.stall("/slow.zip");                      // reads the request, never answers
//   server.stall("/slow2.zip", body, 1000);         // headers and 1000 bytes, then silence
//   server.cutShort("/cut.zip", body, 1000);        // headers and 1000 bytes, then closes
//   … download server.url("/DownLoad/bank.ini") …
//   EXPECT_EQ(server.hits("/DownLoad/bank.ini"), 1);
//
// Every answer closes its connection ("Connection: close"); a stalled one
// waits until the client gives up or the server stops.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class HttpTestServer {
 public:
  HttpTestServer() {
    if (::pipe(stop_) != 0) throw std::runtime_error("no pipe for the test server");
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 16) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("the test server cannot listen on 127.0.0.1");
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~HttpTestServer() { stop(); }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(std::string_view path) const { return base() + std::string(path); }

  void file(std::string path, std::string body) {
    set(std::move(path), {Answer::Whole, 200, std::move(body)});
  }
  void status(std::string path, int code, std::string body = {}) {
    set(std::move(path), {Answer::Whole, code, std::move(body)});
  }
  void redirect(std::string path, std::string location, int code = 302) {
    Answer a{Answer::Whole, code, {}};
    a.location = std::move(location);
    set(std::move(path), std::move(a));
  }
  // Without a body: the request is read and never answered. With one: the
  // headers announce it whole, `sendBytes` of it go out, then nothing more.
  void stall(std::string path, std::string body = {}, size_t sendBytes = 0) {
    Answer a{body.empty() ? Answer::Silent : Answer::Stall, 200, std::move(body)};
    a.sendBytes = sendBytes;
    set(std::move(path), std::move(a));
  }
  // The headers announce the body whole; `sendBytes` of it go out and the
  // connection closes.
  void cutShort(std::string path, std::string body, size_t sendBytes) {
    Answer a{Answer::Cut, 200, std::move(body)};
    a.sendBytes = sendBytes;
    set(std::move(path), std::move(a));
  }

  // Requests that asked for `path` so far.
  int hits(std::string_view path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(std::string(path));
    return it == hits_.end() ? 0 : it->second;
  }
  // The User-Agent of the last request.
  std::string lastAgent() const {
    std::lock_guard lock(mutex_);
    return agent_;
  }

  // Closes every connection and ends the server's threads.
  void stop() {
    if (stopped_) return;
    stopped_ = true;
    char c = 1;
    (void)!::write(stop_[1], &c, 1);
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(connections_);
    }
    for (auto& t : threads) t.join();
    ::close(listen_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }

 private:
  struct Answer {
    enum Kind { Whole, Silent, Stall, Cut } kind;
    int code = 200;
    std::string body;
    std::string location = {};
    size_t sendBytes = 0;
  };

  void set(std::string path, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[std::move(path)] = std::move(a);
  }

  // Waits until `fd` can be read or the server stops; false when stopping.
  bool waitReadable(int fd) const {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    for (;;) {
      int n = ::poll(p, 2, -1);
      if (n < 0) continue;
      if (p[1].revents) return false;
      if (p[0].revents) return true;
    }
  }

  void acceptLoop() {
    while (waitReadable(listen_)) {
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, fd] {
        serve(fd);
        ::close(fd);
      });
    }
  }

  static bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
      ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(size_t(n));
    }
    return true;
  }

  static std::string reason(int code) {
    switch (code) {
      case 200: return "OK";
      case 301: return "Moved Permanently";
      case 302: return "Found";
      case 307: return "Temporary Redirect";
      case 403: return "Forbidden";
      case 404: return "Not Found";
      case 500: return "Internal Server Error";
      case 503: return "Service Unavailable";
      default: return "Status";
    }
  }

  // Holds the connection until the client closes it or the server stops.
  void hold(int fd) const {
    char buffer[512];
    while (waitReadable(fd))
      if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
  }

  void serve(int fd) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      if (!waitReadable(fd)) return;
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, size_t(n));
    }
    // "GET /path?query HTTP/1.1"
    size_t start = request.find(' ') + 1, end = request.find(' ', start);
    std::string path = request.substr(start, end - start);
    path = path.substr(0, path.find('?'));
    Answer a{Answer::Whole, 404, "<html><body>Not Found</body></html>"};
    {
      std::lock_guard lock(mutex_);
      ++hits_[path];
      size_t at = request.find("\r\nUser-Agent: ");
      if (at != std::string::npos) {
        at += 14;
        agent_ = request.substr(at, request.find("\r\n", at) - at);
      }
      auto it = answers_.find(path);
      if (it != answers_.end()) a = it->second;
    }
    if (a.kind == Answer::Silent) return hold(fd);
    std::string head = "HTTP/1.1 " + std::to_string(a.code) + " " + reason(a.code) + "\r\n";
    if (!a.location.empty()) head += "Location: " + a.location + "\r\n";
    head += "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(a.body.size()) +
            "\r\nConnection: close\r\n\r\n";
    if (a.kind == Answer::Whole) {
      sendAll(fd, head + a.body);
      // Let the client read everything before the close.
      ::shutdown(fd, SHUT_WR);
      hold(fd);
      return;
    }
    if (!sendAll(fd, head + a.body.substr(0, a.sendBytes))) return;
    if (a.kind == Answer::Stall) hold(fd);
  }

  int listen_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  bool stopped_ = false;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> hits_;
  std::string agent_;
  std::vector<std::thread> connections_;
};
