/*
 * Fetches a web address into a file, or only tests whether it opens, through a libcurl loaded on
 * first use. downloadToFile() and probe() each set up a Transfer and pass it to run(), which
 * drives curl's multi interface in short steps on the calling thread, so progress, cancelling and
 * the stall check get their turn between them. The curl callbacks record in that Transfer what
 * arrived and why they stopped; afterwards statusOf() combines those flags with curl's code. The
 * address helpers at the end use curl's own parser, so checking and fetching read an address
 * alike.
 */
#include "platform/net/download.h"

// Calls go through the table below: no macro may stand for a function.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;
// The longest wait between two looks at `cancelled` and the stall time while the network is
// silent.
constexpr std::chrono::milliseconds kPollStep{50};
constexpr std::chrono::milliseconds kProgressStep{100};
// A long because easy_setopt is variadic and reads a long for this option; an int could be
// misread.
constexpr long kMaxRedirects = 10;

// libcurl is loaded at the first use of the network, not with the program:
// it brings some twenty-five libraries (TLS, Kerberos, LDAP, SSH …) whose
// loading and relocation cost every start of the program before its frame.
struct CurlLibrary {
  // True only when every pointer below was found and curl's global set-up succeeded; check it
  // before calling through the table.
  bool loaded = false;
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_url) url = nullptr;
  decltype(&::curl_url_set) url_set = nullptr;
  decltype(&::curl_url_get) url_get = nullptr;
  decltype(&::curl_url_cleanup) url_cleanup = nullptr;
  decltype(&::curl_free) free = nullptr;
};

// The static local is filled once, even when several threads arrive together, and a failure is
// kept until the process ends. Global set-up runs inside it and so comes before any other curl
// call made through the table.
const CurlLibrary& curl() {
  static const CurlLibrary library = [] {
    CurlLibrary l;
    void* h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!h) return l;
    auto get = [h](auto& f, const char* name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(h, name));
      return f != nullptr;
    };
    // The chain stops at the first missing name and leaves the later pointers null, so a table
    // with `loaded` false must not be used.
    l.loaded = get(l.global_init, "curl_global_init") && get(l.easy_init, "curl_easy_init") &&
               get(l.easy_cleanup, "curl_easy_cleanup") && get(l.easy_setopt, "curl_easy_setopt") &&
               get(l.easy_getinfo, "curl_easy_getinfo") && get(l.easy_strerror, "curl_easy_strerror") &&
               get(l.multi_init, "curl_multi_init") && get(l.multi_cleanup, "curl_multi_cleanup") &&
               get(l.multi_add_handle, "curl_multi_add_handle") &&
               get(l.multi_remove_handle, "curl_multi_remove_handle") &&
               get(l.multi_perform, "curl_multi_perform") && get(l.multi_poll, "curl_multi_poll") &&
               get(l.multi_info_read, "curl_multi_info_read") && get(l.slist_append, "curl_slist_append") &&
               get(l.slist_free_all, "curl_slist_free_all") && get(l.url, "curl_url") &&
               get(l.url_set, "curl_url_set") && get(l.url_get, "curl_url_get") &&
               get(l.url_cleanup, "curl_url_cleanup") && get(l.free, "curl_free");
    if (l.loaded) l.loaded = l.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return l;
  }();
  return library;
}

// What run() and the two callbacks share for one transfer. The flags in the middle note why onBody
// refused data, because curl itself reports just a write error for all of those cases.
struct Transfer {
  CURL* easy = nullptr;
  int fd = -1;  // the target; -1 for a probe
  bool probe = false;
  uint64_t maxBytes = 0;
  uint64_t bytes = 0, announced = 0;
  bool headerSeen = false;
  bool httpError = false, tooLarge = false, writeFailed = false, probed = false;
  std::string writeError;
  Clock::time_point lastActivity = Clock::now();
};

bool success(long status) { return status >= 200 && status < 300; }

// The content of the header line is not looked at; its arrival counts as activity and ends the
// extra time allowed for connecting. The full size must be returned, as curl takes any other
// number for an error and aborts.
size_t onHeader(char*, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->headerSeen = true;
  t->lastActivity = Clock::now();
  return size * count;
}

// Returning less than `length` is how a body is refused: curl then ends with CURLE_WRITE_ERROR,
// and the flag set just before tells statusOf() the reason.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->lastActivity = Clock::now();
  const size_t length = size * count;
  long status = 0;
  curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  // An error page is never the file (a 401 or 407 gets here despite
  // CURLOPT_FAILONERROR).
  if (!success(status)) {
    t->httpError = true;
    return 0;
  }
  // Body bytes under a 2xx status answer the probe's question, so the transfer is cut off here on
  // purpose; statusOf() turns this abort into Ok.
  if (t->probe) {
    t->probed = true;
    return 0;
  }
  // Stays -1 when the server gave no length, and then t->announced keeps its 0 for "none".
  curl_off_t announced = -1;
  curl().easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced > 0) t->announced = uint64_t(announced);
  // Checked before writing, so the file never grows past the bound. With maxBytes 1000 and 900
  // bytes written, a piece of 200 is refused whole, while one of 100 still fits.
  if (t->maxBytes && t->bytes + length > t->maxBytes) {
    t->tooLarge = true;
    return 0;
  }
  // write() may take only part of a piece: if it takes 4096 of 16384 bytes, the next round goes on
  // at data + 4096. An interrupted call is simply repeated.
  for (size_t done = 0; done < length;) {
    ssize_t w = ::write(t->fd, data + done, length - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      t->writeFailed = true;
      // A return of 0 sets no errno, so a full disk is reported in its place.
      t->writeError = std::strerror(w < 0 ? errno : ENOSPC);
      return 0;
    }
    done += size_t(w);
  }
  // Counted once the whole piece is written; a piece that failed halfway is not included.
  t->bytes += length;
  return length;
}

// A write error is first explained by the flags of onBody; without a flag it ends as Failed.
// CURLE_OK alone is not enough for Ok, since CURLOPT_FAILONERROR only catches statuses from 400 up
// and, say, a 304 gets through.
DownloadStatus statusOf(CURLcode rc, const Transfer& t, long httpStatus) {
  if (rc == CURLE_WRITE_ERROR) {
    if (t.probed) return DownloadStatus::Ok;
    if (t.httpError) return DownloadStatus::HttpError;
    if (t.tooLarge) return DownloadStatus::TooLarge;
    if (t.writeFailed) return DownloadStatus::WriteFailed;
  }
  switch (rc) {
    case CURLE_OK: return success(httpStatus) ? DownloadStatus::Ok : DownloadStatus::HttpError;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return DownloadStatus::BadUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING: return DownloadStatus::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:  // the only time-out curl keeps is the connect's
      return t.headerSeen ? DownloadStatus::Stalled : DownloadStatus::NoConnection;
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_TOO_MANY_REDIRECTS: return DownloadStatus::HttpError;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR: return DownloadStatus::CutShort;
    case CURLE_FILESIZE_EXCEEDED: return DownloadStatus::TooLarge;
    default: return DownloadStatus::Failed;
  }
}

// The result starts as Failed, so early exits that set only `detail` still report a failure.
DownloadResult run(std::string_view url, Transfer& t, const DownloadOptions& o) {
  DownloadResult r;
  if (!isWebAddress(url)) {
    r.status = DownloadStatus::BadUrl;
    r.detail = "not an http or https address";
    return r;
  }
  if (!curl().loaded) {
    r.detail = "libcurl could not be loaded";
    return r;
  }
  CURL* easy = curl().easy_init();
  CURLM* multi = curl().multi_init();
  // Either handle may be missing, so just the one that was made is cleaned up.
  if (!easy || !multi) {
    if (easy) curl().easy_cleanup(easy);
    if (multi) curl().multi_cleanup(multi);
    r.detail = "curl could not start";
    return r;
  }
  t.easy = easy;
  t.maxBytes = o.maxBytes;
  // curl keeps this pointer, so the buffer must live until easy_cleanup. It starts empty so that a
  // filled one shows curl had something to say.
  char error[CURL_ERROR_SIZE] = "";
  // A string_view need not end in a null character, which curl's C interface requires.
  std::string address(url);
  curl_slist* headers = nullptr;
  // Always from the server, never from a cache on the way.
  headers = curl().slist_append(headers, "Cache-Control: no-cache");
  headers = curl().slist_append(headers, "Pragma: no-cache");
  curl().easy_setopt(easy, CURLOPT_URL, address.c_str());
  curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same two protocols; one leading elsewhere ends as an unsupported
  // protocol, which statusOf() reports as BadUrl.
  curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl().easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl().easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for its time-outs, which would disturb the other threads of the
  // program.
  curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(o.connectTimeout.count()));
  curl().easy_setopt(easy, CURLOPT_USERAGENT, o.userAgent.c_str());
  curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
  curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
  curl().easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl().easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  // Lets curl refuse at once when the announced size is over the bound; the check in onBody covers
  // bodies with no announced size.
  if (o.maxBytes) curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(o.maxBytes));
  curl().multi_add_handle(multi, easy);

  bool cancelled = false, stalled = false;
  // Set one step into the past, so the first report is not held back.
  Clock::time_point started = Clock::now(), reported = started - kProgressStep;
  // Holds reports to one per kProgressStep; `last` passes that limit so the final count always
  // gets out.
  auto report = [&](bool last) {
    if (!o.progress) return;
    Clock::time_point now = Clock::now();
    if (!last && now - reported < kProgressStep) return;
    reported = now;
    o.progress(t.bytes, t.announced);
  };
  // Each round moves the transfer on, reports, and only then looks for an end, a cancel or a
  // stall. A transfer finishing in the same round as a cancel therefore counts as finished.
  for (;;) {
    int running = 0;
    if (curl().multi_perform(multi, &running) != CURLM_OK) break;
    report(false);
    if (!running) break;
    if (o.cancelled && o.cancelled()) {
      cancelled = true;
      break;
    }
    // Until the answer begins, the connect time is allowed on top.
    auto allowed = o.stallTimeout + (t.headerSeen ? std::chrono::milliseconds(0) : o.connectTimeout);
    // With the default options that is 45000 ms of silence before the first header and 30000 ms
    // after it. Every header line or piece of body starts the count again.
    if (Clock::now() - t.lastActivity > allowed) {
      stalled = true;
      break;
    }
    // Returns early when a socket has something to do, so the step limits only idle waiting and
    // does not slow a running download.
    curl().multi_poll(multi, nullptr, 0, int(kPollStep.count()), nullptr);
  }

  CURLcode rc = CURLE_OK;
  bool finished = false;
  int left = 0;
  // The transfer's result comes only as a message here, and must be read before the handle is
  // removed. No message means the loop was left early.
  while (CURLMsg* m = curl().multi_info_read(multi, &left))
    if (m->msg == CURLMSG_DONE) {
      rc = m->data.result;
      finished = true;
    }
  curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.httpStatus);
  r.bytes = t.bytes;
  // Cancel and stall come first, because the loop was left before curl had a result of its own to
  // judge.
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
    // The most exact text wins: the system's reason for a failed write, then curl's message for
    // this transfer, then its general text for the code.
    r.detail = t.writeFailed ? t.writeError : *error ? error : curl().easy_strerror(rc);
  }
  report(true);
  // The handle leaves the multi before either is cleaned up. The header list is freed last,
  // because curl uses it without copying.
  curl().multi_remove_handle(multi, easy);
  curl().easy_cleanup(easy);
  curl().multi_cleanup(multi);
  curl().slist_free_all(headers);
  return r;
}

}  // namespace

DownloadResult downloadToFile(std::string_view url, const std::filesystem::path& target,
                              const DownloadOptions& options) {
  Transfer t;
  // Made anew, never through whatever stands at the name.
  ::unlink(target.c_str());
  // O_EXCL makes the open fail if something stands at the name again, or if it could not be
  // removed, as with a directory. Mode 0600 leaves the file to its owner, and O_CLOEXEC keeps it
  // from child programs.
  t.fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (t.fd < 0) {
    DownloadResult r;
    r.status = DownloadStatus::WriteFailed;
    r.detail = std::strerror(errno);
    return r;
  }
  DownloadResult r = run(url, t, options);
  // close() stands first so that it runs whatever the result. It can be the first to report a
  // failed write, on network file systems for instance, but it does not replace an earlier error.
  if (::close(t.fd) != 0 && r.ok()) {
    r.status = DownloadStatus::WriteFailed;
    r.detail = std::strerror(errno);
  }
  if (!r.ok()) ::unlink(target.c_str());
  return r;
}

// Needs no file: onBody stops before it would write. A 2xx answer without a body ends normally and
// is Ok too.
DownloadResult probe(std::string_view url, const DownloadOptions& options) {
  Transfer t;
  t.probe = true;
  return run(url, t, options);
}

namespace {

// A part of an address as curl parses it; empty when it has none.
std::string urlPart(std::string_view url, CURLUPart part) {
  if (!curl().loaded) return {};
  CURLU* h = curl().url();
  if (!h) return {};
  std::string address(url), out;
  char* value = nullptr;
  // With no flags set, curl does not guess a missing scheme, so a bare host name is refused and
  // gives an empty part.
  if (curl().url_set(h, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
      curl().url_get(h, part, &value, 0) == CURLUE_OK && value)
    out = value;
  // curl allocated the text, so curl must free it, after the copy into `out`; a null pointer is
  // allowed.
  curl().free(value);
  curl().url_cleanup(h);
  return out;
}

}  // namespace

bool isWebAddress(std::string_view url) {
  std::string scheme = urlPart(url, CURLUPART_SCHEME);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold.
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  return (scheme == "http" || scheme == "https") && !urlPart(url, CURLUPART_HOST).empty();
}

// The port and the path are separate parts for curl, so they are not in the result.
std::string hostOf(std::string_view url) {
  return isWebAddress(url) ? urlPart(url, CURLUPART_HOST) : std::string();
}

}  // namespace net
