// The dispatcher over a private office: starts it, reaches it through the
// UNO module, and holds every call to a deadline. A call the office does not
// answer in time ends the office: the call fails, later calls find no
// object (-2 at the methods), and KILL followed by INIT starts afresh.

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "officedoc/bridge.h"
#include "officedoc/call_path.h"
#include "officedoc/office_process.h"

namespace vantodoc {

namespace {

// Ends the office when a call outlives its deadline.
class Watchdog {
 public:
  explicit Watchdog(const OfficeProcess& office) : office_(office), thread_([this] { run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void arm(std::chrono::milliseconds deadline) {
    std::lock_guard lock(mutex_);
    due_ = std::chrono::steady_clock::now() + deadline;
    armed_ = true;
    fired_ = false;
    cv_.notify_all();
  }
  // True when the deadline passed while armed (the office was ended).
  bool disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
    return fired_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (!armed_) {
        cv_.wait(lock);
        continue;
      }
      if (cv_.wait_until(lock, due_) == std::cv_status::timeout && armed_ &&
          std::chrono::steady_clock::now() >= due_) {
        fired_ = true;
        armed_ = false;
        office_.kill();
      }
    }
  }

  const OfficeProcess& office_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool armed_ = false, fired_ = false, stop_ = false;
  std::chrono::steady_clock::time_point due_;
  std::thread thread_;
};

// The module's path: beside this library, else where the build put it.
std::string bridgeModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&makeOfficeDispatcher), &info) && info.dli_fname) {
    std::filesystem::path beside = std::filesystem::path(info.dli_fname).parent_path() / kBridgeModule;
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return beside.string();
  }
#ifdef VANTODOC_BRIDGE_PATH
  return VANTODOC_BRIDGE_PATH;
#else
  return kBridgeModule;
#endif
}

// The module stays loaded once loaded: the UNO runtime is not made to be
// unloaded. A write to the pipe of an office that died raises SIGPIPE, whose
// default ends the whole program: it is ignored (unless the program handles
// it itself), so that the write fails and the call with it.
MakeBridge loadBridgeModule() {
  static std::mutex mutex;
  static MakeBridge make = nullptr;
  std::lock_guard lock(mutex);
  if (!make) {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(SIGPIPE, &ignore, nullptr);
    }
    void* module = dlopen(bridgeModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) make = reinterpret_cast<MakeBridge>(dlsym(module, kMakeBridgeSymbol));
  }
  return make;
}

class OfficeDispatcher final : public Dispatcher {
 public:
  explicit OfficeDispatcher(OfficeOptions options) : options_(std::move(options)) {}
  ~OfficeDispatcher() override { close(CloseMode::Kill); }

  int32_t open(Handle& serviceManager) override {
    // No office there: answered at once, nothing started.
    if (access((options_.programFolder + "/soffice.bin").c_str(), X_OK) != 0) return hr::ClassNotRegistered;
    MakeBridge make = loadBridgeModule();
    if (!make) return hr::ClassNotRegistered;
    bridge_.reset(make(options_.programFolder.c_str()));
    if (!bridge_) return hr::ClassNotRegistered;

    // A template that cannot start an office is made anew, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!office_.start(options_, attempt > 0)) continue;
      if (connect(serviceManager)) {
        watchdog_ = std::make_unique<Watchdog>(office_);
        return hr::Ok;
      }
      bool exitedEarly = !office_.running();
      office_.end();
      if (!exitedEarly) break;  // it ran but never answered: no new template helps
    }
    bridge_.reset();
    return hr::ServerExecFailure;
  }

  void close(CloseMode mode) override {
    watchdog_.reset();
    if (mode == CloseMode::Kill) office_.kill();
    if (bridge_) bridge_->disconnect();
    bridge_.reset();
    if (mode == CloseMode::HandOver && !dead_) {
      office_.handOver();
    } else {
      if (mode == CloseMode::Terminate) office_.waitExit(options_.terminateGrace);
      office_.end();
    }
    dead_ = true;
  }

  bool canShow() const override { return !office_.headless(); }

  int32_t lookup(Handle object, std::string_view name, int32_t& dispid) override {
    if (dead_ || !bridge_) return hr::ServerUnavailable;
    return guarded([&] { return bridge_->lookup(object, name, dispid); });
  }

  int32_t invoke(Handle object, int32_t dispid, uint16_t kind, std::span<const Variant> args,
                 Variant& result) override {
    if (dead_ || !bridge_) return hr::ServerUnavailable;
    return guarded([&] { return bridge_->invoke(object, dispid, kind, args, result); });
  }

  int32_t makeStruct(std::string_view type, Handle& out) override {
    if (dead_ || !bridge_) return hr::ServerUnavailable;
    return bridge_->makeStruct(type, out);
  }

  bool alive(Handle object) const override { return !dead_ && bridge_ && bridge_->alive(object); }

  void release(Handle object) override {
    if (bridge_ && !dead_)
      guarded([&] {
        bridge_->release(object);
        return hr::Ok;
      });
  }

  std::string fileUrl(std::string_view absolutePath) override {
    return bridge_ ? bridge_->fileUrl(absolutePath) : OfficeProcess::fileUrl(std::string(absolutePath));
  }

  std::string lastErrorText() const override { return bridge_ ? bridge_->lastErrorText() : std::string(); }

  int officePid() const override { return office_.pid(); }
  std::string officeFolder() const override { return office_.folder(); }
  std::string officePipe() const override { return office_.pipe(); }

 private:
  bool connect(Handle& serviceManager) {
    auto until = std::chrono::steady_clock::now() + options_.startDeadline;
    while (std::chrono::steady_clock::now() < until) {
      if (!office_.running()) return false;
      if (!hr::failed(bridge_->connect(office_.pipe(), serviceManager))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  template <class Call>
  int32_t guarded(Call call) {
    if (watchdog_) watchdog_->arm(options_.callDeadline);
    int32_t r = call();
    bool fired = watchdog_ && watchdog_->disarm();
    if (fired) r = hr::Timeout;
    if (hr::failed(r) && (fired || r == hr::ServerUnavailable || !office_.running())) {
      // The office is gone (or its bridge is, which leaves it of no use):
      // every object of it goes too, and so does what is left of it.
      dead_ = true;
      if (!fired) r = hr::ServerUnavailable;
      office_.kill();
      bridge_->disconnect();
    }
    return r;
  }

  OfficeOptions options_;
  OfficeProcess office_;
  std::unique_ptr<Bridge> bridge_;
  std::unique_ptr<Watchdog> watchdog_;
  bool dead_ = false;
};

}  // namespace

std::unique_ptr<Dispatcher> makeOfficeDispatcher(const OfficeOptions& options) {
  return std::make_unique<OfficeDispatcher>(options);
}

}  // namespace vantodoc
