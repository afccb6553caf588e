// The office library's cost over the office itself, in one office and one
// run: 10,000 cell writes through the call path (getCellByPosition, setValue
// by name) against the same typed UNO calls over a second connection to the
// same office; and INIT + a new document + KILL(2) against the same steps
// done by hand (copy the profile, start soffice.bin, connect, load, end it).
// The ratios are printed at the end; the goal is at most 1.5 for both.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "officedoc/dispatcher.h"
#include "officedoc/office_process.h"
#include "officedoc/vantodoc.h"

using namespace com::sun::star;
using com::sun::star::uno::Reference;
using com::sun::star::uno::UNO_QUERY;
using com::sun::star::uno::UNO_QUERY_THROW;
using vantodoc::Handle;
using vantodoc::Variant;
namespace fs = std::filesystem;

namespace {

constexpr int kCells = 10000;
std::map<std::string, double> best;  // seconds, the best run of each

void note(const std::string& name, double seconds) {
  auto it = best.find(name);
  if (it == best.end() || seconds < it->second) best[name] = seconds;
}

class Instance : public VantoOOClassType {
 public:
  using VantoOOClassType::CallMethod;
  using VantoOOClassType::CallMethodObject;
  using VantoOOClassType::LoadComponent;
  using VantoOOClassType::Release;
  std::string pipe() const { return CC->dispatcher->officePipe(); }
};

Reference<uno::XComponentContext> localContext() {
  static Reference<uno::XComponentContext> context = [] {
    rtl::Bootstrap::set("URE_BOOTSTRAP",
                        "vnd.sun.star.pathname:" +
                            rtl::OUString::createFromAscii(OfficeOptions().programFolder.c_str()) +
                            "/fundamentalrc");
    return cppu::defaultBootstrap_InitialComponentContext();
  }();
  return context;
}

// A typed connection to an office listening on `pipe`.
struct Typed {
  Reference<bridge::XBridge> bridge;
  Reference<lang::XMultiServiceFactory> manager;

  bool connect(const std::string& pipe) {
    try {
      auto c = connection::Connector::create(localContext())
                   ->connect("pipe,name=" + rtl::OUString::createFromAscii(pipe.c_str()));
      bridge = bridge::BridgeFactory::create(localContext())->createBridge("", "urp", c, nullptr);
      Reference<uno::XComponentContext> remote(bridge->getInstance("StarOffice.ComponentContext"),
                                               UNO_QUERY_THROW);
      manager.set(remote->getServiceManager(), UNO_QUERY_THROW);
      return true;
    } catch (const uno::Exception&) {
      return false;
    }
  }
  Reference<lang::XComponent> load(const char* factory) {
    Reference<frame::XComponentLoader> desktop(manager->createInstance("com.sun.star.frame.Desktop"),
                                               UNO_QUERY_THROW);
    uno::Sequence<beans::PropertyValue> props(1);
    props.getArray()[0].Name = "Hidden";
    props.getArray()[0].Value <<= true;
    return desktop->loadComponentFromURL(rtl::OUString::createFromAscii(factory), "_blank", 0, props);
  }
  ~Typed() {
    if (bridge.is()) Reference<lang::XComponent>(bridge, UNO_QUERY_THROW)->dispose();
  }
};

struct Shared {
  Instance office;
  Typed typed;
  Handle sheet = 0;
  Reference<sheet::XSpreadsheet> typedSheet;
  bool ready = false;

  Shared() {
    OfficeOptions o;
    o.cacheFolder = fs::temp_directory_path().string() + "/vantodoc-bench-cache";
    VantoOOClassType::SetOptions(o);
    if (office.INIT(0) != 0 || office.LoadComponent(1, 1, 1, "", "") != 0) return;
    Handle sheets = 0;
    office.CallMethodObject(office.IDOCUMENT, "getSheets", {}, sheets);
    office.CallMethodObject(sheets, "getByIndex", {Variant::i4(0)}, sheet);
    office.Release(sheets);
    if (!typed.connect(office.pipe())) return;
    Reference<sheet::XSpreadsheetDocument> doc(typed.load("private:factory/scalc"), UNO_QUERY_THROW);
    Reference<container::XIndexAccess> all(doc->getSheets(), UNO_QUERY_THROW);
    typedSheet.set(all->getByIndex(0), UNO_QUERY_THROW);
    ready = sheet != 0;
  }
  ~Shared() { office.KILL(2); }
};

Shared& shared() {
  static Shared s;
  return s;
}

void CellsThroughCallPath(benchmark::State& state) {
  Shared& s = shared();
  if (!s.ready) return state.SkipWithError("no office");
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCells; ++i) {
      Handle cell = 0;
      s.office.CallMethodObject(s.sheet, "getCellByPosition", {Variant::i4(i % 10), Variant::i4(i / 10)}, cell);
      s.office.CallMethod(cell, "setValue", {Variant::r8(i * 1.5)});
      s.office.Release(cell);
    }
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(t);
    note("cells, call path", t);
  }
}

void CellsTyped(benchmark::State& state) {
  Shared& s = shared();
  if (!s.ready) return state.SkipWithError("no office");
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCells; ++i) s.typedSheet->getCellByPosition(i % 10, i / 10)->setValue(i * 1.5);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(t);
    note("cells, typed", t);
  }
}

void StartThroughLibrary(benchmark::State& state) {
  shared();  // the template exists
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Instance o;
    if (o.INIT(0) != 0 || o.LoadComponent(2, 1, 1, "", "") != 0) return state.SkipWithError("no office");
    o.KILL(2);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(t);
    note("start, library", t);
  }
}

// The same steps by hand: a copy of the template, soffice.bin on a pipe of
// its own, a typed connection, a new document, the process killed.
void StartByHand(benchmark::State& state) {
  shared();
  OfficeOptions o = VantoOOClassType::Options();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::string folder = fs::temp_directory_path().string() + "/bench-by-hand-" + std::to_string(getpid());
    fs::create_directories(folder);
    fs::copy(o.cacheFolder + "/office-profile", folder + "/profile", fs::copy_options::recursive);
    std::string pipe = "bench_by_hand_" + std::to_string(getpid());
    std::string program = o.programFolder + "/soffice.bin";
    std::string env = "-env:UserInstallation=" + vantodoc::OfficeProcess::fileUrl(folder + "/profile");
    std::string accept = "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext";
    const char* argv[] = {program.c_str(), env.c_str(), accept.c_str(), "--invisible", "--norestore",
                          "--nologo", "--nodefault", "--nolockcheck", "--headless", nullptr};
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    posix_spawn(&pid, program.c_str(), nullptr, &attr, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attr);
    {
      Typed typed;
      while (!typed.connect(pipe)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      typed.load("private:factory/swriter");
    }
    killpg(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    fs::remove_all(folder);
    vantodoc::OfficeProcess::removePipeFiles(pipe);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(t);
    note("start, by hand", t);
  }
}

}  // namespace

BENCHMARK(CellsTyped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CellsThroughCallPath)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StartByHand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StartThroughLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  auto ratio = [](const char* a, const char* b) {
    if (best.count(a) && best.count(b))
      std::printf("%-18s %8.1f ms  %-18s %8.1f ms  ratio %.2f (goal at most 1.50)\n", a, best[a] * 1000, b,
                  best[b] * 1000, best[a] / best[b]);
  };
  ratio("cells, call path", "cells, typed");
  ratio("start, library", "start, by hand");
  benchmark::Shutdown();
  return 0;
}
