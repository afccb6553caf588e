#pragma once
// Certificates a test makes for itself with libcrypto: an authority of its
// own and servers' certificates that it signs, or that sign themselves,
// written as PEM files for a server (exim) or for OpenSSL's trust store
// (SSL_CERT_FILE). A program including this links OpenSSL::Crypto.
//
//   TestCertificate ca({.name = "Test CA", .authority = true});
//   TestCertificate server({.name = "localhost", .alternativeNames = "DNS:localhost,IP:127.0.0.1",
//                           .issuer = &ca});
//   server.write(folder / "server.pem", folder / "server.key");

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

class TestCertificate {
 public:
  struct Options {
    std::string name = {};                    // the subject's common name
    std::string alternativeNames = {};        // "DNS:localhost,IP:127.0.0.1"; "" for none
    const TestCertificate* issuer = nullptr;  // null: signed by itself
    bool authority = false;
    long validFromDays = -1;  // relative to now
    long validToDays = 365;
  };

  explicit TestCertificate(const Options& o) {
    key_ = EVP_EC_gen("P-256");
    cert_ = X509_new();
    if (!key_ || !cert_) throw std::runtime_error("no test key");
    static long serial = 1000;
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), ++serial);
    X509_gmtime_adj(X509_getm_notBefore(cert_), o.validFromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert_), o.validToDays * 86400);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(o.name.c_str()), -1, -1, 0);
    const TestCertificate& signer = o.issuer ? *o.issuer : *this;
    X509_set_issuer_name(cert_, X509_get_subject_name(signer.cert_));
    X509V3_CTX context;
    X509V3_set_ctx(&context, signer.cert_, cert_, nullptr, nullptr, 0);
    auto add = [&](int nid, const std::string& value) {
      X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
      if (!e) throw std::runtime_error("bad test extension " + value);
      X509_add_ext(cert_, e, -1);
      X509_EXTENSION_free(e);
    };
    add(NID_basic_constraints, o.authority ? "critical,CA:TRUE" : "CA:FALSE");
    add(NID_subject_key_identifier, "hash");
    if (o.authority) add(NID_key_usage, "critical,keyCertSign,cRLSign");
    if (!o.alternativeNames.empty()) add(NID_subject_alt_name, o.alternativeNames);
    if (!X509_sign(cert_, signer.key_, EVP_sha256())) throw std::runtime_error("test certificate unsigned");
  }
  ~TestCertificate() {
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  void write(const std::filesystem::path& certificate, const std::filesystem::path& key = {}) const {
    FILE* f = std::fopen(certificate.c_str(), "w");
    PEM_write_X509(f, cert_);
    std::fclose(f);
    if (key.empty()) return;
    f = std::fopen(key.c_str(), "w");
    PEM_write_PrivateKey(f, key_, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
  }

  // SHA-256 of the certificate: "AB:CD:…".
  std::string fingerprint() const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(cert_, EVP_sha256(), digest, &length);
    std::string text;
    char pair[4];
    for (unsigned int i = 0; i < length; ++i) {
      std::snprintf(pair, sizeof pair, i ? ":%02X" : "%02X", digest[i]);
      text += pair;
    }
    return text;
  }

 private:
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
};
