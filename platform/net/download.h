#pragma once
// HTTP and HTTPS downloads into a file, on the calling thread.
//
//   net::DownloadOptions o;
//   o.progress = [&](uint64_t got, uint64_t announced) { bar.setPercent(…); };
//   o.cancelled = [] { return closingDown(); };
//   net::DownloadResult r = net::downloadToFile(url, target, o);
//   if (!r.ok()) … r.status …
//
// A download blocks the thread that calls it, which must be a procedure's
// thread, never the GUI thread: it reports progress and asks whether to
// stop through the callbacks, both called on that thread, every few
// hundredths of a second even while nothing arrives, so a close-down stops
// a transfer at once.
//
// Only http and https are spoken, redirects included. A reply with an error
// status (anything but 2xx) is a failed download whose body is never taken
// for the file. A connection that cannot be made in the connect time, or a
// transfer that stays silent for the stall time, fails. On any failure the
// target file is removed. Proxies come from the usual environment variables
// (http_proxy, https_proxy, no_proxy), as the desktop sets them.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace net {

struct DownloadOptions {
  std::chrono::milliseconds connectTimeout{15000};
  // No byte for this long (the answer's headers included) fails the transfer.
  std::chrono::milliseconds stallTimeout{30000};
  // More bytes than this fail the transfer (0: no bound).
  uint64_t maxBytes = 0;
  // Bytes received so far and the size the server announced (0: none), at
  // most every tenth of a second and once at the end.
  std::function<void(uint64_t received, uint64_t announced)> progress = {};
  // Asked every few hundredths of a second; true stops the transfer.
  std::function<bool()> cancelled = {};
  std::string userAgent = "WebCopy 0.000001b";
};

enum class DownloadStatus {
  Ok,
  BadUrl,        // not an http or https address (or redirected to one)
  NoConnection,  // the host cannot be found or reached, or refused the connection
  HttpError,     // the server answered with an error status (httpStatus)
  Stalled,       // nothing arrived for the stall time
  CutShort,      // the connection ended before the announced size
  TooLarge,      // more than maxBytes
  WriteFailed,   // the target file cannot be made or written
  Cancelled,     // `cancelled` answered true
  Failed,        // anything else (TLS, protocol); see detail
};

struct DownloadResult {
  DownloadStatus status = DownloadStatus::Failed;
  long httpStatus = 0;  // of the last answer, 0 when none came
  uint64_t bytes = 0;   // body bytes received
  std::string detail;   // the library's own text, for the log, never for the user
  bool ok() const { return status == DownloadStatus::Ok; }
};

// Writes the body at `url` into `target` (made anew).
DownloadResult downloadToFile(std::string_view url, const std::filesystem::path& target,
                              const DownloadOptions& options = {});

// Asks for `url` and stops as soon as the answer's status has come: whether
// the address can still be opened. Ok for a 2xx answer.
DownloadResult probe(std::string_view url, const DownloadOptions& options = {});

// Whether the address is http or https with a host, and that host ("" when not).
bool isWebAddress(std::string_view url);
std::string hostOf(std::string_view url);

}  // namespace net
