// Downloads from the loopback test server: files, redirects, error answers,
// silence, connections cut short, and stopping a transfer at once.
#include "platform/net/download.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include "tests/support/http_server.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/zip_maker.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net::DownloadStatus;

std::string Payload(size_t n) {
  std::string s(n, '\0');
  // The i / 251 term shifts the pattern as it goes on. Without it the bytes would repeat every
  // 256: i = 0 gives 0 and i = 256 gives 1792, which is 0 again in the low byte; with it the
  // second becomes 1. A block that is lost, doubled or out of place therefore shows when the file
  // is compared.
  for (size_t i = 0; i < n; ++i) s[i] = char(i * 7 + i / 251);
  return s;
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so bind picks a free one and getsockname reads back which. The socket never
  // listens and is closed before the return, so a connection to that port finds no listener.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

class DownloadTest : public ::testing::Test {
 protected:
  // Keeps a proxy named in the environment from taking the loopback requests; the last argument
  // replaces a value already set.
  void SetUp() override { setenv("no_proxy", "127.0.0.1,localhost", 1); }
  ScratchFolder folder{"net-test"};
  // Built from folder, so it must stay declared after it: members are initialised in the order
  // they are declared.
  fs::path target = folder.path() / "file.tmp";
  HttpTestServer server;
};

TEST_F(DownloadTest, WritesTheBodyIntoTheFileReportingProgress) {
  std::string body = Payload(300000);
  server.file("/DownLoad/bankkvx.zip", body);
  // Both start at 0, so the checks after the transfer also fail if progress is never called.
  uint64_t lastGot = 0, lastAnnounced = 0;
  net::DownloadOptions o;
  o.progress = [&](uint64_t got, uint64_t announced) {
    EXPECT_GE(got, lastGot);
    lastGot = got;
    lastAnnounced = announced;
  };
  net::DownloadResult r = net::downloadToFile(server.url("/DownLoad/bankkvx.zip"), target, o);
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_EQ(r.httpStatus, 200);
  EXPECT_EQ(r.bytes, body.size());
  EXPECT_EQ(ReadWhole(target), body);
  EXPECT_EQ(lastGot, body.size());
  EXPECT_EQ(lastAnnounced, body.size());
  EXPECT_EQ(server.lastAgent(), "WebCopy 0.000001b");
}

TEST_F(DownloadTest, FollowsRedirectsOverHttp) {
  server.file("/new/bank.ini", "[XML]\r\n");
  // The first hop gives just a path, the second a full address, so both forms of redirect are
  // followed in one chain.
  server.redirect("/old/bank.ini", "/moved/bank.ini", 301);
  server.redirect("/moved/bank.ini", server.url("/new/bank.ini"), 302);
  net::DownloadResult r = net::downloadToFile(server.url("/old/bank.ini"), target);
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_EQ(ReadWhole(target), "[XML]\r\n");
  EXPECT_EQ(server.hits("/moved/bank.ini"), 1);
  EXPECT_EQ(server.hits("/new/bank.ini"), 1);
}

struct FailureCase {
  const char* what;
  // Runs inside the test, because the server and its port don't exist yet when the parameters are
  // listed.
  std::function<std::string(HttpTestServer&)> prepare;  // gives the address
  DownloadStatus status;
  long httpStatus = -1;  // -1: not checked
};

// DownloadTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DownloadFailures : public DownloadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailures, FailCleanlyLeavingNoFile) {
  const FailureCase& c = GetParam();
  // With an old file in place, the last check proves that a failed download removes what stood
  // there, even when the address is refused, and not merely that nothing was written.
  WriteWhole(target, "left from before");
  net::DownloadOptions o;
  o.connectTimeout = 500ms;
  o.stallTimeout = 300ms;
  // Lies between the payloads: the 50000-byte bodies stay under it and fail for their own reason,
  // while the 150000-byte one goes over it.
  o.maxBytes = 100000;
  net::DownloadResult r = net::downloadToFile(c.prepare(server), target, o);
  EXPECT_EQ(r.status, c.status) << r.detail;
  if (c.httpStatus >= 0) {
    EXPECT_EQ(r.httpStatus, c.httpStatus);
  }
  EXPECT_FALSE(fs::exists(target));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DownloadFailures,
    ::testing::Values(
        FailureCase{"not found",
                    [](HttpTestServer& s) {
                      // The error answer has a body of its own, which must not be left in the
                      // target as if it were the file.
                      s.status("/a.zip", 404, "<html>Файл не найден</html>");
                      return s.url("/a.zip");
                    },
                    DownloadStatus::HttpError, 404},
        FailureCase{"server error",
                    [](HttpTestServer& s) {
                      s.status("/a.zip", 500, "oops");
                      return s.url("/a.zip");
                    },
                    DownloadStatus::HttpError, 500},
        FailureCase{"unknown path", [](HttpTestServer& s) { return s.url("/nothing"); },
                    DownloadStatus::HttpError, 404},
        FailureCase{"no answer at all",
                    [](HttpTestServer& s) {
                      s.stall("/a.zip");
                      return s.url("/a.zip");
                    },
                    DownloadStatus::Stalled},
        FailureCase{"silence in the middle",
                    [](HttpTestServer& s) {
                      s.stall("/a.zip", Payload(50000), 20000);
                      return s.url("/a.zip");
                    },
                    DownloadStatus::Stalled},
        FailureCase{"body cut short",
                    [](HttpTestServer& s) {
                      // Same body and same numbers as the case before. What differs is the ending,
                      // silence there and a closed connection here, and the two must give
                      // different statuses.
                      s.cutShort("/a.zip", Payload(50000), 20000);
                      return s.url("/a.zip");
                    },
                    DownloadStatus::CutShort},
        FailureCase{
            "nobody listening",
            [](HttpTestServer&) { return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/a.zip"; },
            DownloadStatus::NoConnection},
        FailureCase{"larger than allowed",
                    [](HttpTestServer& s) {
                      s.file("/a.zip", Payload(150000));
                      return s.url("/a.zip");
                    },
                    DownloadStatus::TooLarge},
        FailureCase{"redirect to ftp",
                    [](HttpTestServer& s) {
                      // The first address is a good one, so this checks the scheme again after a
                      // redirect; the plain ftp and file addresses further down check it at the
                      // start.
                      s.redirect("/a.zip", "ftp://127.0.0.1/a.zip");
                      return s.url("/a.zip");
                    },
                    DownloadStatus::BadUrl},
        FailureCase{"redirect to a file",
                    [](HttpTestServer& s) {
                      s.redirect("/a.zip", "file:///etc/passwd");
                      return s.url("/a.zip");
                    },
                    DownloadStatus::BadUrl},
        FailureCase{"endless redirects",
                    [](HttpTestServer& s) {
                      // The two paths point at each other, so the transfer ends only if the number
                      // of redirects is limited.
                      s.redirect("/a.zip", "/b.zip");
                      s.redirect("/b.zip", "/a.zip");
                      return s.url("/a.zip");
                    },
                    DownloadStatus::HttpError},
        FailureCase{"ftp address", [](HttpTestServer&) { return std::string("ftp://127.0.0.1/a"); },
                    DownloadStatus::BadUrl},
        FailureCase{"file address", [](HttpTestServer&) { return std::string("file:///etc/passwd"); },
                    DownloadStatus::BadUrl},
        FailureCase{"blank address", [](HttpTestServer&) { return std::string("   "); },
                    DownloadStatus::BadUrl}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "not found" becomes
      // "not_found". Two cases whose texts differ only in such characters would clash.
      std::string n = info.param.what;
      // The cast matters because isalnum is undefined for negative values, which a plain char can
      // hold.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(DownloadTest, AFileThatCannotBeMadeFailsBeforeAnyRequest) {
  server.file("/a.zip", "x");
  // The folder "no" doesn't exist, so the file can't be opened; zero hits then show that the file
  // is opened before the server is asked.
  net::DownloadResult r = net::downloadToFile(server.url("/a.zip"), folder.path() / "no" / "f", {});
  EXPECT_EQ(r.status, DownloadStatus::WriteFailed);
  EXPECT_EQ(server.hits("/a.zip"), 0);
}

TEST_F(DownloadTest, CancellingStopsAStalledTransferAtOnce) {
  server.stall("/a.zip", Payload(50000), 1000);
  net::DownloadOptions o;
  // Far longer than the test allows, so a quick end can come only from the cancel callback.
  o.stallTimeout = 60s;
  auto cancelAt = std::chrono::steady_clock::now() + 300ms;
  // Turns true by the clock, 300 ms after the start, so no second thread is needed to cancel.
  o.cancelled = [&] { return std::chrono::steady_clock::now() >= cancelAt; };
  net::DownloadResult r = net::downloadToFile(server.url("/a.zip"), target, o);
  // Measured from the moment of cancelling and not from the start, so the wait before it doesn't
  // count against the one second.
  auto late = std::chrono::steady_clock::now() - cancelAt;
  EXPECT_EQ(r.status, DownloadStatus::Cancelled);
  EXPECT_LT(late, 1s);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(DownloadTest, AProbeAsksAndStopsAtTheAnswer) {
  server.file("/a.zip", Payload(2'000'000));
  server.status("/gone.zip", 404);
  net::DownloadResult r = net::probe(server.url("/a.zip"));
  EXPECT_TRUE(r.ok()) << r.detail;
  // Less than the whole body rather than zero, since part of it may arrive before the probe stops.
  EXPECT_LT(r.bytes, 2'000'000u);
  EXPECT_EQ(net::probe(server.url("/gone.zip")).status, DownloadStatus::HttpError);
  EXPECT_EQ(server.hits("/a.zip"), 1);
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
  EXPECT_TRUE(net::isWebAddress("http://www.tallix.example/DownLoad/bank.ini"));
  // The scheme is matched whatever its case, and a port is allowed.
  EXPECT_TRUE(net::isWebAddress("HTTPS://tallix.example.net:8443/b.zip"));
  EXPECT_FALSE(net::isWebAddress("ftp://tallix.example/b.zip"));
  EXPECT_FALSE(net::isWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(net::isWebAddress("www.tallix.example/b.zip"));
  EXPECT_FALSE(net::isWebAddress(""));
  // The host comes back without its port; an address that isn't http or https gives an empty
  // string, as the next line checks.
  EXPECT_EQ(net::hostOf("https://tallix.example.net:8443/b.zip"), "tallix.example.net");
  EXPECT_EQ(net::hostOf("ftp://tallix.example/b.zip"), "");
}

}  // namespace
