#pragma once
// libpq, the server's client library, opened at its first use instead of
// with the program: only data on a server uses it, and loading it with the
// twenty libraries it needs (Kerberos, LDAP, GnuTLS …) cost every start of
// the program, on the file too, a tenth of its time before its frame.
//
//   const pq::Functions* pq = pq::functions();
//   if (!pq) … tell the user that the library is missing (kLibraryFile);
//   PGconn* conn = pq->PQconnectdbParams(keys, values, 0);
//
// The store's server connection and the start's look at a server call
// libpq through it alone; its types and constants are libpq's own header's.

#include <libpq-fe.h>

#include <string>

namespace pq {

// The file opened; the message of a failure names it.
inline constexpr const char* kLibraryFile = "libpq.so.5";

// The functions the program calls, under their own names.
struct Functions {
#define PQ_FUNCTION(name) decltype(&::name) name = nullptr;
#include "platform/store/pq_functions.inc"
#undef PQ_FUNCTION
};

// The library's functions, loaded at the first call; nullptr when the
// library (or one of them) cannot be loaded.
const Functions* functions();

// The same where the library was loaded already (a connection exists).
const Functions& loaded();

// Tests: the file opened instead of kLibraryFile ("" for it again); a file
// that does not exist stands for a machine without the library.
void setLibraryFileForTests(std::string file);

}  // namespace pq
