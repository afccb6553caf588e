#pragma once
// The lists' reference on a server: the same key-set page statements as
// RawList's (bench/list_pages.h), sent by libpq to the server the world's
// tables lie on, on a connection of its own kept open, prepared once, every
// value read in binary as the server sends it and a shown text from the key
// the server holds it as (order_key.h). The statements are written in the
// file's SQL and put in the server's words by the store's dialect, a change
// of spelling made once before they are prepared.
//
//   ListReference& raw = *MakeListReference({.columns = …, .from = …, …});
//
// On the file (no BENCH_SERVER) the reference is RawList.

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "bench/list_pages.h"
#include "platform/runtime/codepage.h"
#include "platform/store/order_key.h"
#include "platform/store/pg_connection.h"
#include "platform/store/pg_dialect.h"

class ServerList final : public ListReference {
 public:
  ServerList(RawListQuery q, const ServerAddress& address) : q_(std::move(q)) {
    int rc;
    std::string message;
    connection_ = PgConnection::open(address, rc, message);
    if (!connection_) {
      std::fprintf(stderr, "the reference's connection: %s\n", message.c_str());
      std::abort();
    }
    const PageStatements sql = pageStatements(q_);
    prepare("first", sql.first);
    prepare("after", sql.after);
    prepare("last", sql.last);
    prepare("before", sql.before);
    read("first", {});
    afterFirst_ = keys_;
    read("last", {});
    beforeLast_ = keys_;
  }
  ServerList(const ServerList&) = delete;
  ServerList& operator=(const ServerList&) = delete;

  int page(ListPage p) override {
    switch (p) {
      case ListPage::First: return read("first", {});
      case ListPage::Last: return read("last", {});
      case ListPage::Second: return read("after", afterFirst_);
      case ListPage::BeforeLast: return read("before", beforeLast_);
    }
    return 0;
  }

 private:
  // A key's value as the row held it, as the server sent it (binary).
  struct Key {
    Oid type = 0;
    std::string bytes;
  };

  void prepare(const char* name, const std::string& sql) {
    const ServerSql server = toServerSql(sql);
    PGresult* r = PQprepare(connection_->handle(), name, server.sql.c_str(), server.parameters, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      std::fprintf(stderr, "the reference: %s\n  %s\n", PQresultErrorMessage(r), server.sql.c_str());
      std::abort();
    }
    PQclear(r);
  }

  static int64_t number(const char* p, int length) {
    int64_t v = 0;
    for (int i = 0; i < length; ++i) v = v << 8 | uint8_t(p[i]);
    return length == 4 ? int64_t(int32_t(v)) : length == 2 ? int64_t(int16_t(v)) : v;
  }

  int read(const char* name, const std::vector<Key>& from) {
    // The range's bounds in text, the row's keys as they came.
    std::vector<std::string> owned;
    owned.reserve(q_.bound.size() + from.size());  // the values point into it
    for (int64_t b : q_.bound) owned.push_back(std::to_string(b));
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const std::string& b : owned) {
      values.push_back(b.c_str());
      lengths.push_back(int(b.size()));
      formats.push_back(0);
    }
    for (const Key& k : from) {
      if (k.type == 17) {  // bytea: a text's key
        values.push_back(k.bytes.data());
        lengths.push_back(int(k.bytes.size()));
        formats.push_back(1);
      } else {
        owned.push_back(std::to_string(number(k.bytes.data(), int(k.bytes.size()))));
        values.push_back(owned.back().c_str());
        lengths.push_back(int(owned.back().size()));
        formats.push_back(0);
      }
    }
    PGresult* r = PQexecPrepared(connection_->handle(), name, int(values.size()), values.data(),
                                 lengths.data(), formats.data(), 1);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      std::fprintf(stderr, "the reference: %s\n", PQresultErrorMessage(r));
      std::abort();
    }
    const int rows = PQntuples(r), columns = PQnfields(r) - int(q_.keys.size());
    for (int row = 0; row < rows; ++row) {
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(r, row, c)) continue;
        const char* p = PQgetvalue(r, row, c);
        const int n = PQgetlength(r, row, c);
        if (PQftype(r, c) == 17) textOfOrderKey({p, size_t(n)}, strings_[size_t(c) % 64]);
        else numbers_[size_t(c) % 64] = number(p, n);
      }
      benchmark::DoNotOptimize(numbers_);
      if (texting_) {
        std::string t;
        for (int c : q_.shown) {
          // A text is held as its key, a number as itself (the list's number
          // column showed empty where it was read as a key).
          std::string text;
          if (!PQgetisnull(r, row, c)) {
            const char* p = PQgetvalue(r, row, c);
            const int n = PQgetlength(r, row, c);
            if (PQftype(r, c) == 17) textOfOrderKey({p, size_t(n)}, text);
            else text = std::to_string(number(p, n));
          }
          t += std::string(stripBlanks(fromCp1251(text))) + "|";
        }
        texts_.push_back(t);
      }
    }
    // The last row's keys, where the next page reads on from.
    if (rows > 0) {
      keys_.resize(q_.keys.size());
      for (size_t k = 0; k < keys_.size(); ++k) {
        const int c = columns + int(k);
        keys_[k].type = PQftype(r, c);
        keys_[k].bytes.assign(PQgetvalue(r, rows - 1, c), size_t(PQgetlength(r, rows - 1, c)));
      }
    }
    PQclear(r);
    return rows;
  }

  RawListQuery q_;
  std::unique_ptr<PgConnection> connection_;
  std::vector<Key> keys_, afterFirst_, beforeLast_;
  int64_t numbers_[64] = {};
  std::string strings_[64];
};

// The list's reference where the world's tables lie: on the file or on the
// bench's server.
inline ListReference* MakeListReference(RawListQuery q) {
  if (BenchServer()) return new ServerList(std::move(q), *BenchServer());
  return new RawList(std::move(q));
}
