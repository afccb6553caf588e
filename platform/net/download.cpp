#include "platform/net/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPollStep{50};
constexpr std::chrono::milliseconds kProgressStep{100};
constexpr long kMaxRedirects = 10;

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  CURL* easy = nullptr;
  int fd = -1;             // the target; -1 for a probe
  bool probe = false;
  uint64_t maxBytes = 0;
  uint64_t bytes = 0, announced = 0;
  bool headerSeen = false;
  bool httpError = false, tooLarge = false, writeFailed = false, probed = false;
  std::string writeError;
  Clock::time_point lastActivity = Clock::now();
};

bool success(long status) { return status >= 200 && status < 300; }

size_t onHeader(char*, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->headerSeen = true;
  t->lastActivity = Clock::now();
  return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->lastActivity = Clock::now();
  const size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  // An error page is never the file (a 401 or 407 gets here despite
  // CURLOPT_FAILONERROR).
  if (!success(status)) {
    t->httpError = true;
    return 0;
  }
  if (t->probe) {
    t->probed = true;
    return 0;
  }
  curl_off_t announced = -1;
  curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced > 0) t->announced = uint64_t(announced);
  if (t->maxBytes && t->bytes + length > t->maxBytes) {
    t->tooLarge = true;
    return 0;
  }
  for (size_t done = 0; done < length;) {
    ssize_t w = ::write(t->fd, data + done, length - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      t->writeFailed = true;
      t->writeError = std::strerror(w < 0 ? errno : ENOSPC);
      return 0;
    }
    done += size_t(w);
  }
  t->bytes += length;
  return length;
}

DownloadStatus statusOf(CURLcode rc, const Transfer& t, long httpStatus) {
  if (rc == CURLE_WRITE_ERROR) {
    if (t.probed) return DownloadStatus::Ok;
    if (t.httpError) return DownloadStatus::HttpError;
    if (t.tooLarge) return DownloadStatus::TooLarge;
    if (t.writeFailed) return DownloadStatus::WriteFailed;
  }
  switch (rc) {
    case CURLE_OK:
      return success(httpStatus) ? DownloadStatus::Ok : DownloadStatus::HttpError;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return DownloadStatus::BadUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
      return DownloadStatus::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:  // the only time-out curl keeps is the connect's
      return t.headerSeen ? DownloadStatus::Stalled : DownloadStatus::NoConnection;
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_TOO_MANY_REDIRECTS:
      return DownloadStatus::HttpError;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
      return DownloadStatus::CutShort;
    case CURLE_FILESIZE_EXCEEDED:
      return DownloadStatus::TooLarge;
    default:
      return DownloadStatus::Failed;
  }
}

DownloadResult run(std::string_view url, Transfer& t, const DownloadOptions& o) {
  DownloadResult r;
  if (!isWebAddress(url)) {
    r.status = DownloadStatus::BadUrl;
    r.detail = "not an http or https address";
    return r;
  }
  globalInit();
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    r.detail = "curl could not start";
    return r;
  }
  t.easy = easy;
  t.maxBytes = o.maxBytes;
  char error[CURL_ERROR_SIZE] = "";
  std::string address(url);
  curl_slist* headers = nullptr;
  // Always from the server, never from a cache on the way.
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(o.connectTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_USERAGENT, o.userAgent.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  if (o.maxBytes) curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(o.maxBytes));
  curl_multi_add_handle(multi, easy);

  bool cancelled = false, stalled = false;
  Clock::time_point started = Clock::now(), reported = started - kProgressStep;
  auto report = [&](bool last) {
    if (!o.progress) return;
    Clock::time_point now = Clock::now();
    if (!last && now - reported < kProgressStep) return;
    reported = now;
    o.progress(t.bytes, t.announced);
  };
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    report(false);
    if (!running) break;
    if (o.cancelled && o.cancelled()) {
      cancelled = true;
      break;
    }
    // Until the answer begins, the connect time is allowed on top.
    auto allowed = o.stallTimeout + (t.headerSeen ? std::chrono::milliseconds(0) : o.connectTimeout);
    if (Clock::now() - t.lastActivity > allowed) {
      stalled = true;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, int(kPollStep.count()), nullptr);
  }

  CURLcode rc = CURLE_OK;
  bool finished = false;
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi, &left))
    if (m->msg == CURLMSG_DONE) {
      rc = m->data.result;
      finished = true;
    }
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.httpStatus);
  r.bytes = t.bytes;
  if (cancelled) {
    r.status = DownloadStatus::Cancelled;
    r.detail = "cancelled";
  } else if (stalled) {
    r.status = DownloadStatus::Stalled;
    r.detail = "nothing arrived for " + std::to_string(o.stallTimeout.count()) + " ms";
  } else if (!finished) {
    r.status = DownloadStatus::Failed;
    r.detail = "transfer broke off";
  } else {
    r.status = statusOf(rc, t, r.httpStatus);
    r.detail = t.writeFailed ? t.writeError : *error ? error : curl_easy_strerror(rc);
  }
  report(true);
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  curl_multi_cleanup(multi);
  curl_slist_free_all(headers);
  return r;
}

}  // namespace

DownloadResult downloadToFile(std::string_view url, const std::filesystem::path& target,
                              const DownloadOptions& options) {
  Transfer t;
  // Made anew, never through whatever stands at the name.
  ::unlink(target.c_str());
  t.fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (t.fd < 0) {
    DownloadResult r;
    r.status = DownloadStatus::WriteFailed;
    r.detail = std::strerror(errno);
    return r;
  }
  DownloadResult r = run(url, t, options);
  if (::close(t.fd) != 0 && r.ok()) {
    r.status = DownloadStatus::WriteFailed;
    r.detail = std::strerror(errno);
  }
  if (!r.ok()) ::unlink(target.c_str());
  return r;
}

DownloadResult probe(std::string_view url, const DownloadOptions& options) {
  Transfer t;
  t.probe = true;
  return run(url, t, options);
}

namespace {

// A part of an address as curl parses it; empty when it has none.
std::string urlPart(std::string_view url, CURLUPart part) {
  CURLU* h = curl_url();
  if (!h) return {};
  std::string address(url), out;
  char* value = nullptr;
  if (curl_url_set(h, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
      curl_url_get(h, part, &value, 0) == CURLUE_OK && value)
    out = value;
  curl_free(value);
  curl_url_cleanup(h);
  return out;
}

}  // namespace

bool isWebAddress(std::string_view url) {
  std::string scheme = urlPart(url, CURLUPART_SCHEME);
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  return (scheme == "http" || scheme == "https") && !urlPart(url, CURLUPART_HOST).empty();
}

std::string hostOf(std::string_view url) {
  return isWebAddress(url) ? urlPart(url, CURLUPART_HOST) : std::string();
}

}  // namespace net
