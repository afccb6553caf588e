// The office library's cost over the office itself, in one office and one
// run: 10,000 cell writes through the call path (getCellByPosition, setValue
// by name) against the same typed UNO calls over a second connection to the
// same office; and INIT + a new document + KILL(2) against the same steps
// done by hand (copy the profile, start soffice.bin, connect, load, end it).
// For the Writer class, in the same office: 2,000 paragraphs by WRITESTRING
// and WRITECONTROLCHAR against typed insertString and
// insertControlCharacter, and the program's export road with 50 pictures
// against the same typed calls; and WRITEQUEUE of 1,000 records of 5 fields
// against the caller's own loop of CREATETABLE and WRITETABLE.
// The ratios of the median runs are printed at the end; the goal is at
// most 1.5 for each, 1.1 for the queue.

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
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench/elapsed.h"
#include "bench/median_runs.h"
#include "officedoc/dispatcher.h"
#include "officedoc/office_process.h"
#include "officedoc/values.h"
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
MedianRuns runs;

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
    rtl::Bootstrap::set(
        "URE_BOOTSTRAP",
        "vnd.sun.star.pathname:" + rtl::OUString::createFromAscii(OfficeOptions().programFolder.c_str()) +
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
      s.office.CallMethodObject(s.sheet, "getCellByPosition", {Variant::i4(i % 10), Variant::i4(i / 10)},
                                cell);
      s.office.CallMethod(cell, "setValue", {Variant::r8(i * 1.5)});
      s.office.Release(cell);
    }
    double t = secondsSince(start);
    state.SetIterationTime(t);
    runs.note("cells, call path", t);
  }
}

void CellsTyped(benchmark::State& state) {
  Shared& s = shared();
  if (!s.ready) return state.SkipWithError("no office");
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCells; ++i) s.typedSheet->getCellByPosition(i % 10, i / 10)->setValue(i * 1.5);
    double t = secondsSince(start);
    state.SetIterationTime(t);
    runs.note("cells, typed", t);
  }
}

void StartThroughLibrary(benchmark::State& state) {
  shared();  // the template exists
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Instance o;
    if (o.INIT(0) != 0 || o.LoadComponent(2, 1, 1, "", "") != 0) return state.SkipWithError("no office");
    o.KILL(2);
    double t = secondsSince(start);
    state.SetIterationTime(t);
    runs.note("start, library", t);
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
    const char* argv[] = {program.c_str(), env.c_str(),   accept.c_str(),  "--invisible", "--norestore",
                          "--nologo",      "--nodefault", "--nolockcheck", "--headless",  nullptr};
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
    vantodoc::OfficeProcess::removePipeFiles(
        vantodoc::OfficeProcess::instancePipe(vantodoc::OfficeProcess::fileUrl(folder + "/profile")));
    double t = secondsSince(start);
    state.SetIterationTime(t);
    runs.note("start, by hand", t);
  }
}

constexpr int kParagraphs = 2000;
constexpr int kPictures = 50;
const int kPictureWidth = 1123 * 2540 / 48, kPictureHeight = 794 * 2540 / 48;

std::string pagePicture() {
  static std::string path = [] {
    std::string p = fs::temp_directory_path().string() + "/bench-office-page.png";
    std::system(("convert -size 1123x794 xc:'#3366cc' '" + p + "' 2>/dev/null").c_str());
    return p;
  }();
  return path;
}

struct WriterShared {
  VantoWriterClassType writer;
  Typed typed;
  bool ready = false;
  WriterShared() {
    VantoOOClassType::SetOptions(shared().office.Options());
    ready = writer.INIT(0) == 0 && typed.connect(writer.CC->dispatcher->officePipe());
  }
  ~WriterShared() { writer.KILL(2); }
};

WriterShared& writerShared() {
  static WriterShared s;
  return s;
}

void ParagraphsThroughWriter(benchmark::State& state) {
  WriterShared& s = writerShared();
  if (!s.ready) return state.SkipWithError("no office");
  for (auto _ : state) {
    if (s.writer.NEWDOCUMENT(1) != 0) return state.SkipWithError("no document");
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kParagraphs; ++i) {
      s.writer.WRITESTRING("Строка отчёта номер " + std::to_string(i), 0, 0);
      s.writer.WRITECONTROLCHAR(0, 0, 0);
    }
    double t = secondsSince(start);
    s.writer.CLOSEDOCUMENT();
    state.SetIterationTime(t);
    runs.note("paragraphs, Writer class", t);
  }
}

void ParagraphsTyped(benchmark::State& state) {
  WriterShared& s = writerShared();
  if (!s.ready) return state.SkipWithError("no office");
  for (auto _ : state) {
    Reference<text::XTextDocument> doc(s.typed.load("private:factory/swriter"), UNO_QUERY_THROW);
    Reference<text::XText> text = doc->getText();
    Reference<text::XTextCursor> cursor = text->createTextCursor();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kParagraphs; ++i) {
      std::string line = "Строка отчёта номер " + std::to_string(i);
      text->insertString(Reference<text::XTextRange>(cursor.get()),
                         rtl::OUString(line.c_str(), sal_Int32(line.size()), RTL_TEXTENCODING_UTF8), false);
      text->insertControlCharacter(Reference<text::XTextRange>(cursor.get()),
                                   text::ControlCharacter::PARAGRAPH_BREAK, false);
    }
    double t = secondsSince(start);
    Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
    state.SetIterationTime(t);
    runs.note("paragraphs, typed", t);
  }
}

void ExportRoadThroughWriter(benchmark::State& state) {
  WriterShared& s = writerShared();
  if (!s.ready) return state.SkipWithError("no office");
  std::string page = pagePicture();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    s.writer.NEWDOCUMENT(1);
    s.writer.SETPAGEMARGINS(0, 0, 0, 0);
    s.writer.SETPAGEPROPS(1);
    for (int i = 0; i < kPictures; ++i) {
      if (i > 0) {
        s.writer.WRITECONTROLCHAR(0, 0, 0);
        s.writer.MOVECURSOR(11, 0, 0, {}, 0);
        s.writer.SETPAGEBREAK(4);
      }
      s.writer.ADDGRAPHIC(page, 0, 1, kPictureWidth, kPictureHeight);
    }
    s.writer.MOVECURSOR(15, 0, 1, {}, 0);
    double t = secondsSince(start);
    s.writer.CLOSEDOCUMENT();
    state.SetIterationTime(t);
    runs.note("export road, Writer class", t);
  }
}

void ExportRoadTyped(benchmark::State& state) {
  WriterShared& s = writerShared();
  if (!s.ready) return state.SkipWithError("no office");
  std::string page = pagePicture();
  rtl::OUString url = rtl::OUString::createFromAscii(vantodoc::OfficeProcess::fileUrl(page).c_str());
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Reference<text::XTextDocument> doc(s.typed.load("private:factory/swriter"), UNO_QUERY_THROW);
    Reference<lang::XMultiServiceFactory> factory(doc, UNO_QUERY_THROW);
    Reference<text::XText> text = doc->getText();
    Reference<text::XTextCursor> cursor = text->createTextCursor();
    Reference<beans::XPropertySet> cursorProps(cursor, UNO_QUERY_THROW);
    Reference<beans::XPropertySet> style;
    {
      Reference<style::XStyleFamiliesSupplier> families(doc, UNO_QUERY_THROW);
      Reference<container::XNameAccess> pages(families->getStyleFamilies()->getByName("PageStyles"),
                                              UNO_QUERY_THROW);
      rtl::OUString name;
      cursorProps->getPropertyValue("PageStyleName") >>= name;
      style.set(pages->getByName(name), UNO_QUERY_THROW);
    }
    for (const char* m : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
      style->setPropertyValue(rtl::OUString::createFromAscii(m), uno::Any(sal_Int32(0)));
    sal_Int32 w = 0, h = 0;
    style->getPropertyValue("Width") >>= w;
    style->getPropertyValue("Height") >>= h;
    style->setPropertyValue("IsLandscape", uno::Any(true));
    style->setPropertyValue("Width", uno::Any(h));
    style->setPropertyValue("Height", uno::Any(w));
    Reference<graphic::XGraphicProvider> provider(
        s.typed.manager->createInstance("com.sun.star.graphic.GraphicProvider"), UNO_QUERY_THROW);
    for (int i = 0; i < kPictures; ++i) {
      if (i > 0) {
        text->insertControlCharacter(Reference<text::XTextRange>(cursor.get()),
                                     text::ControlCharacter::PARAGRAPH_BREAK, false);
        Reference<text::XParagraphCursor>(cursor, UNO_QUERY_THROW)->gotoNextParagraph(false);
        cursorProps->setPropertyValue("BreakType", uno::Any(sal_Int16(4)));
      }
      Reference<beans::XPropertySet> graphic(factory->createInstance("com.sun.star.text.TextGraphicObject"),
                                             UNO_QUERY_THROW);
      graphic->setPropertyValue("AnchorType", uno::Any(sal_Int32(0)));
      uno::Sequence<beans::PropertyValue> media(1);
      media.getArray()[0].Name = "URL";
      media.getArray()[0].Value <<= url;
      graphic->setPropertyValue("Graphic", uno::Any(provider->queryGraphic(media)));
      graphic->setPropertyValue("Size", uno::Any(awt::Size(kPictureWidth, kPictureHeight)));
      text->insertTextContent(Reference<text::XTextRange>(cursor.get()),
                              Reference<text::XTextContent>(graphic, UNO_QUERY_THROW), false);
    }
    cursor->gotoStart(false);
    double t = secondsSince(start);
    Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
    state.SetIterationTime(t);
    runs.note("export road, typed", t);
  }
}

constexpr int kRecords = 1000;

// Records of a goods list: name, quantity, date, time, amount; the date and
// time as the runtime holds them.
const QUEUE& goodsRecords() {
  static QUEUE q = [] {
    QUEUE r;
    for (int i = 0; i < kRecords; ++i)
      r.add({ANY("Товар номер " + std::to_string(i)), ANY(i % 17), ANY(81000 + i), ANY(3600000 + i * 100),
             ANY(i * 12.5)});
    return r;
  }();
  return q;
}

void QueueThroughWriter(benchmark::State& state) {
  WriterShared& s = writerShared();
  if (!s.ready) return state.SkipWithError("no office");
  for (auto _ : state) {
    if (s.writer.NEWDOCUMENT(1) != 0) return state.SkipWithError("no document");
    auto start = std::chrono::steady_clock::now();
    s.writer.WRITEQUEUE(1, goodsRecords(), "", "", "3", "4");
    double t = secondsSince(start);
    s.writer.CLOSEDOCUMENT();
    state.SetIterationTime(t);
    runs.note("queue, WRITEQUEUE", t);
  }
}

// The caller's own loop: the same cell texts, the dates and times formatted
// beforehand as the caller's program would have them.
void QueueByWriteTable(benchmark::State& state) {
  WriterShared& s = writerShared();
  if (!s.ready) return state.SkipWithError("no office");
  const QUEUE& q = goodsRecords();
  std::vector<std::vector<ANY>> cells;
  for (size_t r = 0; r < q.records(); ++r) {
    const auto& rec = q.record(r);
    cells.push_back({rec[0], rec[1], ANY(vantodoc::FormatD17(int32_t(rec[2].toInteger()))),
                     ANY(vantodoc::FormatT4(int32_t(rec[3].toInteger()))), rec[4]});
  }
  for (auto _ : state) {
    if (s.writer.NEWDOCUMENT(1) != 0) return state.SkipWithError("no document");
    auto start = std::chrono::steady_clock::now();
    s.writer.CREATETABLE(kRecords, 5);
    for (int r = 0; r < kRecords; ++r)
      for (int c = 0; c < 5; ++c) s.writer.WRITETABLE(r + 1, c + 1, cells[size_t(r)][size_t(c)], 0, 0);
    double t = secondsSince(start);
    s.writer.CLOSEDOCUMENT();
    state.SetIterationTime(t);
    runs.note("queue, WRITETABLE loop", t);
  }
}

}  // namespace

BENCHMARK(QueueByWriteTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QueueThroughWriter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ParagraphsTyped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ParagraphsThroughWriter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportRoadTyped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportRoadThroughWriter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CellsTyped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CellsThroughCallPath)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StartByHand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StartThroughLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  auto ratio = [](const char* a, const char* b, double goal) {
    if (runs.has(a) && runs.has(b))
      std::printf("%-26s %8.1f ms  %-20s %8.1f ms  ratio %.2f (goal at most %.2f)\n", a,
                  runs.median(a) * 1000, b, runs.median(b) * 1000, runs.median(a) / runs.median(b), goal);
  };
  ratio("cells, call path", "cells, typed", 1.5);
  ratio("start, library", "start, by hand", 1.5);
  ratio("paragraphs, Writer class", "paragraphs, typed", 1.5);
  ratio("export road, Writer class", "export road, typed", 1.5);
  ratio("queue, WRITEQUEUE", "queue, WRITETABLE loop", 1.1);
  benchmark::Shutdown();
  return 0;
}
