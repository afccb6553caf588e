#pragma once
// A scripted SMTP peer on 127.0.0.1 for tests of faults a real server does
// not make on demand: replies slow or in pieces, a dropped connection, an
// error at any step, no greeting at all. The script runs on the server's
// own thread against the one connection it accepts:
//
//   FakeSmtpServer server([](FakeSmtpSession& s) {
//     s.send("220 ready\r\n");
//     s.readLine();                       // EHLO
//     s.sendInPieces({"250-hi\r\n25", "0 AUTH PLAIN\r\n"}, 50ms);
//     …
//   });
//   … connect to server.port() …
//   server.received();                    // every byte the client sent

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class FakeSmtpSession {
 public:
  explicit FakeSmtpSession(int fd) : fd_(fd) {}

  void send(const std::string& bytes) { (void)!::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void sendInPieces(const std::vector<std::string>& pieces, std::chrono::milliseconds pause) {
    for (const std::string& p : pieces) {
      send(p);
      std::this_thread::sleep_for(pause);
    }
  }
  // The next line the client sent, without CR LF; empty when it closed or
  // nothing came within `timeout`.
  std::string readLine(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    for (;;) {
      size_t end = pending_.find("\r\n");
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 2);
        return line;
      }
      if (!fill(timeout)) return {};
    }
  }
  // The message data up to the line of a single ".", as sent (stuffed).
  std::string readData(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    for (;;) {
      size_t end = pending_.find("\r\n.\r\n");
      if (end != std::string::npos) {
        std::string data = pending_.substr(0, end + 2);
        pending_.erase(0, end + 5);
        return data;
      }
      if (!fill(timeout)) return {};
    }
  }
  // Waits until the client closes the connection (or `timeout` passes).
  bool waitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    while (fill(timeout)) {
    }
    return closed_;
  }
  void close() { ::shutdown(fd_, SHUT_RDWR); }
  const std::string& received() const { return all_; }

 private:
  bool fill(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, int(timeout.count())) <= 0) return false;
    char chunk[4096];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    pending_.append(chunk, size_t(n));
    all_.append(chunk, size_t(n));
    return true;
  }

  int fd_;
  std::string pending_, all_;
  bool closed_ = false;
};

class FakeSmtpServer {
 public:
  using Script = std::function<void(FakeSmtpSession&)>;

  explicit FakeSmtpServer(Script script) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("the fake SMTP server cannot listen");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, script = std::move(script)] {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) return;
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) return;
      FakeSmtpSession session(fd);
      script(session);
      session.waitClosed(std::chrono::milliseconds(200));
      {
        std::lock_guard lock(mutex_);
        received_ = session.received();
      }
      ::close(fd);
    });
  }
  ~FakeSmtpServer() {
    ::shutdown(listen_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
  }
  FakeSmtpServer(const FakeSmtpServer&) = delete;
  FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

  int port() const { return port_; }
  // Waits for the script to end; what the client sent.
  std::string received() {
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  int listen_ = -1, port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::string received_;
};
