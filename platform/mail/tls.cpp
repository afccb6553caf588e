/*
 * Runs a TLS client session in memory, through OpenSSL functions looked up at run time. The
 * pointers sit in a table shared under a mutex, and each session keeps the table it started with.
 * Two memory BIOs stand where a socket would: input() fills one, output() drains the other, and
 * the handshake, reads and writes work between them. Waits and failures go through outcome(),
 * which also turns OpenSSL's error queue into the failure text. Callers alternate output() and
 * input() until the handshake is done, then judge certificate(), because a bad certificate does
 * not stop the handshake.
 */
#include "platform/mail/tls.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <mutex>
#include <type_traits>

namespace tls {
namespace {

// The functions the sessions call, under their own names; libcrypto's are
// found through libssl, which needs it.
struct Functions {
  // decltype only takes the type from OpenSSL's header and calls nothing, so the program needs no
  // link to the library, and a changed signature shows up when compiling.
  decltype(&::TLS_client_method) TLS_client_method = nullptr;
  decltype(&::SSL_CTX_new) SSL_CTX_new = nullptr;
  decltype(&::SSL_CTX_free) SSL_CTX_free = nullptr;
  decltype(&::SSL_CTX_set_default_verify_paths) SSL_CTX_set_default_verify_paths = nullptr;
  decltype(&::SSL_CTX_set_verify) SSL_CTX_set_verify = nullptr;
  decltype(&::SSL_new) SSL_new = nullptr;
  decltype(&::SSL_free) SSL_free = nullptr;
  decltype(&::SSL_set_bio) SSL_set_bio = nullptr;
  decltype(&::SSL_set_connect_state) SSL_set_connect_state = nullptr;
  decltype(&::SSL_set1_host) SSL_set1_host = nullptr;
  decltype(&::SSL_get0_param) SSL_get0_param = nullptr;
  // Needed because the call that sets the SNI name is a macro over SSL_ctrl, and dlsym cannot find
  // a macro.
  decltype(&::SSL_ctrl) SSL_ctrl = nullptr;
  decltype(&::SSL_do_handshake) SSL_do_handshake = nullptr;
  decltype(&::SSL_read) SSL_read = nullptr;
  decltype(&::SSL_write) SSL_write = nullptr;
  decltype(&::SSL_get_error) SSL_get_error = nullptr;
  decltype(&::SSL_get_verify_result) SSL_get_verify_result = nullptr;
  decltype(&::SSL_get1_peer_certificate) SSL_get1_peer_certificate = nullptr;
  decltype(&::SSL_get_version) SSL_get_version = nullptr;
  decltype(&::BIO_new) BIO_new = nullptr;
  decltype(&::BIO_s_mem) BIO_s_mem = nullptr;
  decltype(&::BIO_write) BIO_write = nullptr;
  decltype(&::BIO_read) BIO_read = nullptr;
  decltype(&::BIO_ctrl_pending) BIO_ctrl_pending = nullptr;
  decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc = nullptr;
  decltype(&::X509_verify_cert_error_string) X509_verify_cert_error_string = nullptr;
  decltype(&::X509_free) X509_free = nullptr;
  decltype(&::X509_digest) X509_digest = nullptr;
  decltype(&::EVP_sha256) EVP_sha256 = nullptr;
  decltype(&::X509_get_subject_name) X509_get_subject_name = nullptr;
  decltype(&::X509_get_issuer_name) X509_get_issuer_name = nullptr;
  decltype(&::X509_NAME_get_index_by_NID) X509_NAME_get_index_by_NID = nullptr;
  decltype(&::X509_NAME_get_entry) X509_NAME_get_entry = nullptr;
  decltype(&::X509_NAME_ENTRY_get_data) X509_NAME_ENTRY_get_data = nullptr;
  decltype(&::ASN1_STRING_to_UTF8) ASN1_STRING_to_UTF8 = nullptr;
  decltype(&::CRYPTO_free) CRYPTO_free = nullptr;
  decltype(&::X509_get0_notAfter) X509_get0_notAfter = nullptr;
  decltype(&::ASN1_TIME_to_tm) ASN1_TIME_to_tm = nullptr;
  decltype(&::ERR_get_error) ERR_get_error = nullptr;
  decltype(&::ERR_error_string_n) ERR_error_string_n = nullptr;
  decltype(&::ERR_clear_error) ERR_clear_error = nullptr;
};

std::mutex mutex;
std::string testFile;               // guarded by mutex
const Functions* loaded = nullptr;  // kLibraryFile's, once it loaded

// Never unloaded: sessions may be at work until the process ends.
const Functions* load(const std::string& file) {
  // RTLD_NOW makes an unusable library fail here rather than in the middle of a session;
  // RTLD_LOCAL keeps its symbols out of the lookups of other libraries.
  void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return nullptr;
  auto* f = new Functions;
  bool all = true;
  // The cast takes its type from the field passed in. One missing name turns `all` false for good,
  // though the remaining names are still looked up.
  auto get = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
    all = all && fn != nullptr;
  };
// Builds the field and the looked-up string from one word, so the two cannot drift apart. A new
// function needs a field above and a line here; without the line its pointer stays null and load()
// does not notice.
#define WORK_TLS_GET(name) get(f->name, #name)
  WORK_TLS_GET(TLS_client_method);
  WORK_TLS_GET(SSL_CTX_new);
  WORK_TLS_GET(SSL_CTX_free);
  WORK_TLS_GET(SSL_CTX_set_default_verify_paths);
  WORK_TLS_GET(SSL_CTX_set_verify);
  WORK_TLS_GET(SSL_new);
  WORK_TLS_GET(SSL_free);
  WORK_TLS_GET(SSL_set_bio);
  WORK_TLS_GET(SSL_set_connect_state);
  WORK_TLS_GET(SSL_set1_host);
  WORK_TLS_GET(SSL_get0_param);
  WORK_TLS_GET(SSL_ctrl);
  WORK_TLS_GET(SSL_do_handshake);
  WORK_TLS_GET(SSL_read);
  WORK_TLS_GET(SSL_write);
  WORK_TLS_GET(SSL_get_error);
  WORK_TLS_GET(SSL_get_verify_result);
  WORK_TLS_GET(SSL_get1_peer_certificate);
  WORK_TLS_GET(SSL_get_version);
  WORK_TLS_GET(BIO_new);
  WORK_TLS_GET(BIO_s_mem);
  WORK_TLS_GET(BIO_write);
  WORK_TLS_GET(BIO_read);
  WORK_TLS_GET(BIO_ctrl_pending);
  WORK_TLS_GET(X509_VERIFY_PARAM_set1_ip_asc);
  WORK_TLS_GET(X509_verify_cert_error_string);
  WORK_TLS_GET(X509_free);
  WORK_TLS_GET(X509_digest);
  WORK_TLS_GET(EVP_sha256);
  WORK_TLS_GET(X509_get_subject_name);
  WORK_TLS_GET(X509_get_issuer_name);
  WORK_TLS_GET(X509_NAME_get_index_by_NID);
  WORK_TLS_GET(X509_NAME_get_entry);
  WORK_TLS_GET(X509_NAME_ENTRY_get_data);
  WORK_TLS_GET(ASN1_STRING_to_UTF8);
  WORK_TLS_GET(CRYPTO_free);
  WORK_TLS_GET(X509_get0_notAfter);
  WORK_TLS_GET(ASN1_TIME_to_tm);
  WORK_TLS_GET(ERR_get_error);
  WORK_TLS_GET(ERR_error_string_n);
  WORK_TLS_GET(ERR_clear_error);
#undef WORK_TLS_GET
  // A table is complete or not handed out at all, so sessions call through it without checking
  // single pointers.
  if (!all) {
    delete f;
    return nullptr;
  }
  return f;
}

const Functions* functions() {
  std::lock_guard lock(mutex);
  if (!testFile.empty()) {
    // Each test file loaded once, as the library is.
    static std::string lastFile;
    // A file that failed leaves null here and is not tried again while its name stays set, unlike
    // the real library below. Replaced tables are not deleted, since sessions may still point at
    // them.
    static const Functions* last = nullptr;
    if (testFile != lastFile) {
      lastFile = testFile;
      last = load(testFile);
    }
    return last;
  }
  // A library missing now is looked for again at the next use: it may have
  // been installed meanwhile.
  if (!loaded) loaded = load(kLibraryFile);
  return loaded;
}

// Folds OpenSSL's verification codes into the few cases a caller tells apart. Codes not listed,
// such as a revoked certificate, become Invalid, so a code new to this switch can never pass as
// Verified.
Trust trustOf(long verified) {
  switch (verified) {
    case X509_V_OK: return Trust::Verified;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN: return Trust::SelfSigned;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: return Trust::UnknownIssuer;
    case X509_V_ERR_CERT_HAS_EXPIRED: return Trust::Expired;
    case X509_V_ERR_CERT_NOT_YET_VALID: return Trust::NotYetValid;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return Trust::OtherName;
    default: return Trust::Invalid;
  }
}

// inet_pton returns 1 only for a well-formed address. The 16 bytes hold an IPv6 address, the
// longer of the two kinds; their content is not used. An IPv6 address in square brackets does not
// parse and counts as a name.
bool isAddress(const std::string& host) {
  unsigned char bytes[16];
  return ::inet_pton(AF_INET, host.c_str(), bytes) == 1 || ::inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace

// Owns the OpenSSL objects of one session. `f` must be set before `context` or `ssl`, because the
// destructor frees them through it.
struct Session::Handles {
  const Functions* f;
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
  BIO* in = nullptr;   // what the server sent, read by the session
  BIO* out = nullptr;  // what the session wrote, for the server

  ~Handles() {
    if (ssl) f->SSL_free(ssl);  // frees both BIOs
    if (context) f->SSL_CTX_free(context);
  }
};

bool available() { return functions() != nullptr; }

// Takes effect at the next functions() call; sessions already started keep the table they have.
void setLibraryFileForTests(std::string file) {
  std::lock_guard lock(mutex);
  testFile = std::move(file);
}

// Null means only that the library could not be loaded. If OpenSSL cannot make the context or the
// SSL object, a Session still comes back, and its first step fails with the reason in failure().
std::unique_ptr<Session> Session::start(const std::string& host) {
  const Functions* f = functions();
  if (!f) return nullptr;
  auto h = std::make_unique<Handles>();
  h->f = f;
  // The error queue belongs to the thread and may hold leftovers of other work; cleared here, it
  // holds only this start's errors when outcome() collects them.
  f->ERR_clear_error();
  h->context = f->SSL_CTX_new(f->TLS_client_method());
  if (!h->context) return std::unique_ptr<Session>(new Session(std::move(h)));
  f->SSL_CTX_set_default_verify_paths(h->context);
  // The handshake goes on whatever the verification finds: the dialogue
  // decides from certificate() before anything secret is sent.
  f->SSL_CTX_set_verify(h->context, SSL_VERIFY_NONE, nullptr);
  h->ssl = f->SSL_new(h->context);
  if (!h->ssl) return std::unique_ptr<Session>(new Session(std::move(h)));
  h->in = f->BIO_new(f->BIO_s_mem());
  h->out = f->BIO_new(f->BIO_s_mem());
  // Hands both BIOs over to the SSL object; from here `in` and `out` are borrowed pointers and
  // must not be freed separately.
  if (h->in && h->out) f->SSL_set_bio(h->ssl, h->in, h->out);
  // Chooses the client's role, which SSL_do_handshake needs to know before its first call.
  f->SSL_set_connect_state(h->ssl);
  // SNI carries host names only, so an address is set just as the thing the certificate must
  // match, while a name is set for both the check and SNI.
  if (isAddress(host)) {
    f->X509_VERIFY_PARAM_set1_ip_asc(f->SSL_get0_param(h->ssl), host.c_str());
  } else {
    f->SSL_set1_host(h->ssl, host.c_str());
    f->SSL_ctrl(h->ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                const_cast<char*>(host.c_str()));
  }
  return std::unique_ptr<Session>(new Session(std::move(h)));
}

Session::Session(std::unique_ptr<Handles> handles) : h_(std::move(handles)) {}

// Defaulted here and not in the header, because unique_ptr can delete Handles only where the type
// is complete.
Session::~Session() = default;

void Session::input(const char* data, size_t size) {
  if (h_->ssl && size) h_->f->BIO_write(h_->in, data, int(size));
}

// Sized by what is pending, then cut to what was really read. BIO_read may return a negative
// number, which max() turns into an empty string.
std::string Session::output() {
  std::string bytes;
  if (!h_->ssl) return bytes;
  bytes.resize(h_->f->BIO_ctrl_pending(h_->out));
  if (!bytes.empty())
    bytes.resize(size_t(std::max(0, h_->f->BIO_read(h_->out, bytes.data(), int(bytes.size())))));
  return bytes;
}

// Must directly follow the SSL call whose result it gets, on the same thread, since SSL_get_error
// also looks at that thread's error queue. An empty input BIO shows up as WANT_READ and becomes
// NeedsInput.
Io Session::outcome(int result) {
  const Functions* f = h_->f;
  // Without a session (it could not be made) every step fails.
  switch (h_->ssl ? f->SSL_get_error(h_->ssl, result) : SSL_ERROR_SSL) {
    case SSL_ERROR_NONE: return Io::Done;
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE: return Io::NeedsInput;
    case SSL_ERROR_ZERO_RETURN: return Io::Closed;
    default: break;
  }
  // Replaced only on a failure, so a later successful step leaves the old text in place.
  failure_.clear();
  char text[256];
  // Each call removes the oldest error, so the loop empties the queue and joins the texts in order
  // of occurrence, as in "first; second".
  while (unsigned long e = f->ERR_get_error()) {
    f->ERR_error_string_n(e, text, sizeof text);
    if (!failure_.empty()) failure_ += "; ";
    failure_ += text;
  }
  if (failure_.empty())
    failure_ = h_->ssl ? "the server's data is no TLS or ended early" : "no TLS session could be made";
  return Io::Failed;
}

Io Session::handshake() {
  if (!h_->ssl) return outcome(-1);
  // A stale error in the queue would make SSL_get_error report a failure where the session merely
  // waits for input. The same holds for the clearing in read() and write().
  h_->f->ERR_clear_error();
  return outcome(h_->f->SSL_do_handshake(h_->ssl));
}

// Takes at most 4096 bytes a call, so Done does not mean that all has been read. With 10000
// decrypted bytes waiting, three calls append 4096, 4096 and 1808, and the next gives NeedsInput;
// call until something other than Done comes back.
Io Session::read(std::string& plain) {
  if (!h_->ssl) return outcome(-1);
  char chunk[4096];
  h_->f->ERR_clear_error();
  int n = h_->f->SSL_read(h_->ssl, chunk, sizeof chunk);
  if (n > 0) {
    plain.append(chunk, size_t(n));
    return Io::Done;
  }
  return outcome(n);
}

// Sends pieces of at most 1 MiB, which keeps the length within int: 2.5 MiB takes three rounds.
// Empty input is Done without a call to SSL_write. The encrypted bytes wait in the output BIO
// until output() fetches them.
Io Session::write(std::string_view plain) {
  if (!h_->ssl) return outcome(-1);
  while (!plain.empty()) {
    h_->f->ERR_clear_error();
    // A memory BIO takes all there is: a write never waits for the server.
    int n = h_->f->SSL_write(h_->ssl, plain.data(), int(std::min<size_t>(plain.size(), 1 << 20)));
    if (n <= 0) return outcome(n);
    plain.remove_prefix(size_t(n));
  }
  return Io::Done;
}

Certificate Session::certificate() const {
  const Functions* f = h_->f;
  Certificate c;
  if (!h_->ssl) return c;
  const long verified = f->SSL_get_verify_result(h_->ssl);
  c.trust = trustOf(verified);
  c.detail = f->X509_verify_cert_error_string(verified);
  X509* x = f->SSL_get1_peer_certificate(h_->ssl);
  // This check matters: OpenSSL's verify result is X509_V_OK when the server showed no
  // certificate, so without it such a server would count as Verified.
  if (!x) {
    c.trust = Trust::Invalid;
    c.detail = "no certificate";
    return c;
  }
  // Gives the first common name, as the search starts from -1, or an empty string when there is
  // none or it does not convert.
  auto commonName = [f](X509_NAME* name) {
    std::string text;
    int i = name ? f->X509_NAME_get_index_by_NID(name, NID_commonName, -1) : -1;
    if (i < 0) return text;
    unsigned char* utf8 = nullptr;
    int n = f->ASN1_STRING_to_UTF8(&utf8, f->X509_NAME_ENTRY_get_data(f->X509_NAME_get_entry(name, i)));
    if (n > 0) text.assign(reinterpret_cast<char*>(utf8), size_t(n));
    // The UTF-8 buffer was allocated by OpenSSL and must go back to it. OPENSSL_free is a macro,
    // hence the call it stands for, with file and line.
    if (utf8) f->CRYPTO_free(utf8, OPENSSL_FILE, OPENSSL_LINE);
    return text;
  };
  c.subject = commonName(f->X509_get_subject_name(x));
  c.issuer = commonName(f->X509_get_issuer_name(x));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (f->X509_digest(x, f->EVP_sha256(), digest, &length)) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (unsigned int i = 0; i < length; ++i) {
      if (i) c.fingerprint += ':';
      // High half first: the byte 0xAB gives 10 and 11, so "AB". The 32 bytes of SHA-256 make 64
      // digits and 31 colons, 95 characters.
      c.fingerprint += kDigits[digest[i] >> 4];
      c.fingerprint += kDigits[digest[i] & 15];
    }
  }
  std::tm until{};
  // The certificate's time is UTC, so timegm and not mktime, which would apply the local time
  // zone. If the date does not convert, notAfter stays 0.
  if (f->ASN1_TIME_to_tm(f->X509_get0_notAfter(x), &until)) c.notAfter = ::timegm(&until);
  // The get1 call above took a reference of its own, released here. The names and the date read
  // before are borrowed from the certificate, so this must come last.
  f->X509_free(x);
  return c;
}

std::string Session::protocol() const { return h_->ssl ? h_->f->SSL_get_version(h_->ssl) : ""; }

}  // namespace tls
