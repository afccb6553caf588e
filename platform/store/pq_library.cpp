#include "platform/store/pq_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <type_traits>

namespace pq {
namespace {

std::mutex mutex;
std::string testFile;  // guarded by mutex
std::atomic<bool> testing{false};
// kLibraryFile's, once it loaded: read without the lock by every call a
// connection makes.
std::atomic<const Functions*> opened{nullptr};

// Never unloaded: the functions may be called until the process ends.
const Functions* load(const std::string& file) {
  void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return nullptr;
  auto* f = new Functions;
  auto get = [h](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
    return fn != nullptr;
  };
  bool all = true;
#define PQ_FUNCTION(name) all = get(f->name, #name) && all;
#include "platform/store/pq_functions.inc"
#undef PQ_FUNCTION
  if (!all) {
    delete f;
    return nullptr;
  }
  return f;
}

}  // namespace

const Functions* functions() {
  if (const Functions* f = opened.load(std::memory_order_acquire); f && !testing) return f;
  std::lock_guard lock(mutex);
  if (!testFile.empty()) return load(testFile);
  // A library missing now is looked for again at the next use: it may have
  // been installed meanwhile.
  if (!opened.load(std::memory_order_relaxed)) opened.store(load(kLibraryFile), std::memory_order_release);
  return opened.load(std::memory_order_relaxed);
}

const Functions& loaded() {
  if (const Functions* f = opened.load(std::memory_order_acquire)) return *f;
  const Functions* f = functions();
  if (!f) std::abort();  // a connection made through it exists
  return *f;
}

void setLibraryFileForTests(std::string file) {
  std::lock_guard lock(mutex);
  testing = !file.empty();
  testFile = std::move(file);
}

}  // namespace pq
