#include "platform/store/pg_parameters.h"

#include <utility>

PgParameters::PgParameters(const ServerAddress& address)
    : port_(address.port > 0 ? std::to_string(address.port) : std::string()) {
  const std::pair<const char*, const char*> pairs[] = {{"host", address.host.c_str()},
                                                       {"port", port_.c_str()},
                                                       {"dbname", address.database.c_str()},
                                                       {"user", address.user.c_str()},
                                                       {"password", address.password.c_str()},
                                                       {"sslmode", address.sslmode.c_str()},
                                                       {"sslrootcert", address.sslrootcert.c_str()},
                                                       {"sslcert", address.sslcert.c_str()},
                                                       {"sslkey", address.sslkey.c_str()},
                                                       {"sslcrl", address.sslcrl.c_str()},
                                                       {"client_encoding", "UTF8"},
                                                       {"fallback_application_name", "work"},
                                                       // A statement its builder calls a read cannot
                                                       // write: the server refuses it. A write begins
                                                       // its transaction READ WRITE (beginWrite).
                                                       {"options", "-c default_transaction_read_only=on"},
                                                       {"connect_timeout", "10"}};
  for (const auto& [key, value] : pairs) {
    keys_.push_back(key);
    values_.push_back(*value ? value : nullptr);
  }
  keys_.push_back(nullptr);
  values_.push_back(nullptr);
}
