// The base class against a real office: each test's office is its own,
// started by INIT on a private profile and pipe, and ended by the fixture.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "officedoc/office_process.h"
#include "tests/officedoc/office_fixture.h"
#include "tests/support/odf_reader.h"
#include "tests/support/private_display.h"
#include "tests/support/scratch_folder.h"

using namespace vantodoc;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Runs the command through the shell and gathers its standard output to the end. The exit status
// is dropped and a failed popen gives an empty string, so callers can judge only by the text.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  // c is an int because EOF lies outside the range of a byte; kept in a char, a byte 0xFF could
  // pass for the end.
  for (int c; (c = std::fgetc(p)) != EOF;) out += char(c);
  pclose(p);
  return out;
}

// Quotes one word for the shell. A quote inside closes the string, adds an escaped quote and opens
// it again: a'b becomes 'a'\''b'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The file's bytes, unchanged. A missing file reads as an empty string, so a test that compares
// two readings has to check first that the earlier one is not empty.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text of the current Writer document, and setting it.
std::string writerText(TestInstance& o) {
  // The results of both calls are not looked at; a caller notices a failure only by the text it
  // gets back.
  Handle text = 0;
  o.CallMethodObject(o.IDOCUMENT, "getText", {}, text);
  ANY s;
  o.CallMethod(text, "getString", {}, s);
  o.Release(text);
  return s.toText();
}

// The answer is that of setString alone. It is kept in r so that the text object is released on
// failure too.
int16_t setWriterText(TestInstance& o, const std::string& s) {
  Handle text = 0;
  o.CallMethodObject(o.IDOCUMENT, "getText", {}, text);
  int16_t r = o.CallMethod(text, "setString", {Variant::str(s)});
  o.Release(text);
  return r;
}

// The first sheet's cell A1 of the current Calc document.
int16_t setFirstCell(TestInstance& o, const std::string& s) {
  // Goes from the document to its sheets, to sheet 0, to the cell at column 0, row 0; each step
  // needs the handle the one before it gave. The handles are released in the reverse order.
  Handle sheets = 0, sheet = 0, cell = 0;
  o.CallMethodObject(o.IDOCUMENT, "getSheets", {}, sheets);
  o.CallMethodObject(sheets, "getByIndex", {Variant::i4(0)}, sheet);
  o.CallMethodObject(sheet, "getCellByPosition", {Variant::i4(0), Variant::i4(0)}, cell);
  int16_t r = o.CallMethod(cell, "setString", {Variant::str(s)});
  for (Handle h : {cell, sheet, sheets}) o.Release(h);
  return r;
}

// What is needed to look for an office after its instance has let go of it. The values are copied
// because TestInstance answers 0 and empty strings once it has no dispatcher, so a trace must be
// made while the office runs, before KILL or the instance's destruction.
struct OfficeTrace {
  int pid;
  std::string pipe, folder, profileUrl;
  explicit OfficeTrace(const TestInstance& o)
      : pid(o.pid()),
        pipe(o.pipe()),
        folder(o.folder()),
        profileUrl(OfficeProcess::fileUrl(o.folder() + "/profile")) {}
  // The pipe name is the mark on the command line: a zombie, or another process that took the
  // number, counts as not running.
  bool running() const { return processRuns(pid, pipe); }
  // An office can leave its folder and the files of two pipes: the one it was told to accept calls
  // on, and the one whose name is computed from its profile's URL. With the error code given,
  // exists does not throw.
  bool leftovers() const {
    std::error_code ec;
    return fs::exists(folder, ec) || pipeFileLeft(pipe) ||
           pipeFileLeft(OfficeProcess::instancePipe(profileUrl));
  }
};

// A soffice the test starts itself, with its own profile and pipe: an
// office of the user's, which the library must never end.
struct ForeignOffice {
  // As a member, the folder is destroyed after the destructor's body, which still needs its path
  // and must first end the office that uses the profile.
  ScratchFolder folder{"vantodoc-foreign"};
  pid_t pid = -1;
  // The test's own process id keeps the names apart when several test programs run at once.
  std::string pipe = "foreign_" + std::to_string(getpid());
  // Starts the office without waiting for it to be ready. The copy throws when the cached profile
  // does not exist, so an INIT with the test options has to come first; in an OfficeTest, SetUp
  // has done that.
  ForeignOffice() {
    // A copy of a finished profile: a fresh one would end at once with 81.
    fs::copy(testOfficeOptions().cacheFolder + "/office-profile", folder.path() / "profile",
             fs::copy_options::recursive);
    std::string profile = OfficeProcess::fileUrl((folder.path() / "profile").string());
    std::string program = OfficeOptions().programFolder + "/soffice.bin";
    pid = fork();
    if (pid == 0) {
      // A process group of its own: a signal sent to the test's group, such as an interrupt from
      // the terminal, does not reach this office.
      setpgid(0, 0);
      std::string env = "-env:UserInstallation=" + profile;
      std::string accept = "--accept=pipe,name=" + pipe + ";urp;";
      // The .bin program is run directly, so the number fork gave is expected to be that of the
      // office itself. No shell is involved, so the semicolons in the accept string need no
      // quoting.
      execl(program.c_str(), program.c_str(), env.c_str(), accept.c_str(), "--headless", "--norestore",
            "--nologo", (char*)nullptr);
      // Reached only when execl failed. _exit leaves out the exit handlers and output buffers the
      // child copied from the test program.
      _exit(127);
    }
  }
  // Between fork and exec the child still carries the test's command line, without the pipe name,
  // so this stays false until the exec has happened.
  bool running() const { return processRuns(pid, pipe); }
  ~ForeignOffice() {
    // The check also covers a failed fork, which leaves -1: kill with -1 would signal every
    // process the user may signal.
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      // Reaps the child, and so makes sure that it has ended before its pipe files are removed.
      // SIGKILL gave it no chance to remove them itself.
      waitpid(pid, nullptr, 0);
    }
    OfficeProcess::removePipeFiles(pipe);
    OfficeProcess::removePipeFiles(
        OfficeProcess::instancePipe(OfficeProcess::fileUrl((folder.path() / "profile").string())));
  }
};

}  // namespace

TEST(OfficeProcessNames, InstancePipeIsTheOfficesOwn) {
  EXPECT_EQ(OfficeProcess::instancePipe("file:///tmp/lotest/prof3"),
            "SingleOfficeIPC_8c836d452f22776a85525fa6a632c88");
  // Each UTF-8 byte outside plain ASCII is escaped by itself: the first letter, bytes D0 9C,
  // becomes %D0%9C and a blank %20, while slashes and the dot stay.
  EXPECT_EQ(OfficeProcess::fileUrl("/tmp/Мои документы/a b.odt"),
            "file:///tmp/%D0%9C%D0%BE%D0%B8%20%D0%B4%D0%BE%D0%BA%D1%83%D0%BC%D0%B5%D0%BD%D1%82%D1%8B/"
            "a%20b.odt");
}

// Three offices run side by side: the fixture's, another instance's and one the library did not
// start. Each mode of KILL must end the first and leave the other two running.
TEST_F(OfficeTest, KillEndsOnlyItsOwnOffice) {
  ForeignOffice foreign;
  TestInstance other;
  // A value the assertion refuses, so a result that was never stored cannot pass for success.
  int16_t otherInit = -9;
  // This instance is started, and later ended, on threads other than the test's. The join comes
  // before otherInit is read, so the two threads never touch it at once.
  std::thread([&] { otherInit = other.INIT(0); }).join();
  ASSERT_EQ(otherInit, 0);
  reaper.watch(other);
  OfficeTrace otherTrace(other);

  for (uint8_t mode : {0, 1, 2}) {
    // Mode 0 uses the office SetUp started; the later rounds need a new one, since the round
    // before ended theirs.
    if (mode > 0) {
      ASSERT_EQ(office.INIT(0), 0);
    }
    // Every INIT gives an office with another process id. Entries of offices already ended do no
    // harm, as the reaper signals only a process that still carries the pipe's name.
    reaper.watch(office);
    ASSERT_EQ(office.newWriter(), 0);
    ASSERT_EQ(setWriterText(office, "Не сохранено"), 0);  // a modified document does not hold it
    OfficeTrace trace(office);
    ASSERT_TRUE(trace.running());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(office.KILL(mode), 0) << int(mode);
    std::printf("KILL(%d) took %lld ms\n", int(mode),
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start)
                    .count());
    EXPECT_FALSE(trace.running()) << "mode " << int(mode);
    EXPECT_FALSE(trace.leftovers()) << "mode " << int(mode);
    EXPECT_TRUE(foreign.running()) << "mode " << int(mode);
    EXPECT_TRUE(otherTrace.running()) << "mode " << int(mode);
  }
  std::thread([&] { other.KILL(2); }).join();
  EXPECT_FALSE(otherTrace.running());
  EXPECT_TRUE(foreign.running());
  ASSERT_EQ(office.INIT(0), 0);  // an instance starts again after KILL
  reaper.watch(office);
}

TEST_F(OfficeTest, DestroyedInstanceEndsItsOffice) {
  // Optional because a trace can be made only from a running instance, yet has to outlive the
  // block that destroys this one.
  std::optional<OfficeTrace> trace;
  {
    // No KILL is called: the destructor at the end of the block has to end the office.
    TestInstance scoped;
    ASSERT_EQ(scoped.INIT(0), 0);
    reaper.watch(scoped);
    trace.emplace(scoped);
  }
  EXPECT_FALSE(trace->running());
  EXPECT_FALSE(trace->leftovers());
}

// The office keeps its temporary files in the library's own folder for it:
// killed, as the library ends it, it could not remove them from the
// user's temporary folder (one folder left there for every office run).
TEST(OfficeTemporaryFiles, AnEndedOfficeLeavesNothingInTheTemporaryFolder) {
  ScratchFolder temp("vantodoc-temp");
  const char* was = std::getenv("TMPDIR");
  // A copy, because the setenv below may invalidate what getenv pointed to. Afterwards `was` is
  // only tested for null, which tells an unset variable from an empty one.
  std::string kept = was ? was : "";
  // Set before INIT, so that the office inherits it when it starts.
  setenv("TMPDIR", temp.path().c_str(), 1);
  {
    OfficeReaper reaper;
    TestInstance office;
    ASSERT_EQ(office.INIT(0), 0);
    reaper.watch(office);
    ASSERT_EQ(office.newWriter(), 0);
    ASSERT_EQ(setWriterText(office, "Временный"), 0);
    EXPECT_EQ(office.KILL(0), 0);
  }
  if (was) setenv("TMPDIR", kept.c_str(), 1);
  else unsetenv("TMPDIR");
  std::string left;
  // The names are gathered, not counted, so a failure shows what was left.
  for (const auto& e : fs::directory_iterator(temp.path())) left += e.path().filename().string() + " ";
  EXPECT_EQ(left, "");
}

// First two instances start at the same moment with no cached profile, so both need it made. Then
// the cached profile is damaged in two ways, and each time the next INIT must repair it and give a
// working office.
TEST(OfficeTemplate, RacingStartsOnAnEmptyCacheBothWorkAndDamageIsRebuilt) {
  ScratchFolder cache("vantodoc-cache");
  OfficeOptions o = testOfficeOptions();
  o.cacheFolder = cache.path().string();
  VantoOOClassType::SetOptions(o);
  OfficeReaper reaper;
  TestInstance a, b;
  int16_t ra = -9, rb = -9;
  std::thread ta([&] { ra = a.INIT(0); }), tb([&] { rb = b.INIT(0); });
  ta.join();
  tb.join();
  reaper.watch(a);
  reaper.watch(b);
  EXPECT_EQ(ra, 0);
  EXPECT_EQ(rb, 0);
  EXPECT_EQ(a.newCalc(), 0);
  EXPECT_EQ(b.newWriter(), 0);
  a.KILL(2);
  b.KILL(2);

  fs::path profile = cache.path() / "office-profile";
  ASSERT_TRUE(fs::exists(cache.path() / "office-profile.ready"));
  // Half made (no mark), then a mark over a profile that lost its user data.
  fs::remove(cache.path() / "office-profile.ready");
  // The temporary stream is closed at the end of the statement, so the broken file is complete
  // before INIT looks at the profile.
  std::ofstream(profile / "user" / "registrymodifications.xcu") << "<broken";
  ASSERT_EQ(a.INIT(0), 0);
  reaper.watch(a);
  EXPECT_EQ(a.newWriter(), 0);
  a.KILL(2);
  EXPECT_TRUE(fs::exists(cache.path() / "office-profile.ready"));
  EXPECT_FALSE(slurp(profile / "user" / "registrymodifications.xcu") == "<broken");

  // This time the ready mark is still in place, so INIT must not go by the mark alone.
  fs::remove_all(profile / "user");
  ASSERT_EQ(a.INIT(0), 0);
  reaper.watch(a);
  EXPECT_EQ(a.newCalc(), 0);
  a.KILL(2);
  EXPECT_TRUE(fs::exists(profile / "user"));
}

TEST(OfficeAbsent, InitAnswersAtOnceAndTheLibraryLinksNoOffice) {
  ScratchFolder empty("vantodoc-noprogram");
  OfficeOptions o = testOfficeOptions();
  // An empty folder stands for a machine without an office: there is no program in it to start.
  o.programFolder = empty.path().string();
  VantoOOClassType::SetOptions(o);
  TestInstance office;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(office.INIT(0), -2);
  // Far below the start deadline of 90 seconds: INIT has to see that the program is absent, not
  // wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(office.CC->LASTHR, hr::ClassNotRegistered);
  EXPECT_EQ(office.KILL(2), 0);
  // The options are static and would otherwise stay in force for the tests that follow in this
  // process.
  VantoOOClassType::SetOptions(testOfficeOptions());

  std::string needed = run("readelf -d " + quote(VANTODOC_LIBRARY) + " | grep NEEDED");
  // Shows that readelf gave a list at all; with empty output the loop below would pass without
  // checking anything.
  EXPECT_NE(needed.find("libc.so"), std::string::npos) << needed;
  for (const char* uno : {"uno", "sal", "cppu", "reg", "store"})
    EXPECT_EQ(needed.find(uno), std::string::npos) << needed;
}

TEST_F(OfficeTest, DeadOfficeFailsTheCallThenAnswersMinusTwo) {
  TestInstance other;  // another instance's office, which must survive
  ASSERT_EQ(other.INIT(0), 0);
  reaper.watch(other);
  OfficeTrace otherTrace(other);

  // A killed office is gone and its connection breaks; a stopped one still exists but never
  // answers, so only the call deadline can end the wait. The two must give different error codes.
  for (int signal : {SIGKILL, SIGSTOP}) {
    OfficeOptions o = testOfficeOptions();
    o.callDeadline = 8s;  // short, yet long enough for a loaded machine's INIT
    VantoOOClassType::SetOptions(o);
    ASSERT_EQ(office.KILL(2), 0);
    ASSERT_EQ(office.INIT(0), 0);
    reaper.watch(office);
    ASSERT_EQ(office.newWriter(), 0);
    OfficeTrace trace(office);
    ::kill(trace.pid, signal);
    // A signal takes effect a moment later: the call must meet the office
    // stopped or gone, not still answering.
    auto settled = [&] {
      // The stat line reads like "4711 (soffice.bin) T 1 ...". The name may itself hold blanks or
      // parentheses, so the last one is sought, and the state letter stands two places after it. A
      // file that is gone gives an empty line and counts as X.
      std::ifstream stat("/proc/" + std::to_string(trace.pid) + "/stat");
      std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      size_t paren = line.rfind(')');
      char state = paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : 'X';
      return signal == SIGSTOP ? state == 'T' || state == 't' : state == 'Z' || state == 'X';
    };
    // Waits at most 200 times 10 ms, about two seconds.
    for (int i = 0; i < 200 && !settled(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(settled());
    auto start = std::chrono::steady_clock::now();
    // A failed call must leave the caller's variable as it was, so it starts with a value that can
    // be recognised.
    ANY title("kept");
    // The first call to meet the dead office fails with -1. From then on the instance knows, and
    // the calls below answer -2.
    EXPECT_EQ(office.CallMethod(office.IDOCUMENT, "getTitle", {}, title), -1) << signal;
    EXPECT_EQ(title, ANY("kept"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);  // the deadline, not a hang
    EXPECT_EQ(office.CC->LASTHR, signal == SIGSTOP ? hr::Timeout : hr::ServerUnavailable);
    EXPECT_EQ(office.SAVE(), -2);
    EXPECT_EQ(office.SETPAGEPROPS(1), -2);
    EXPECT_EQ(office.CLOSEDOCUMENT(), -2);
    // Checked before KILL: a stopped process still has its command line, so the library must have
    // ended it itself after the timeout.
    EXPECT_FALSE(trace.running());
    EXPECT_TRUE(otherTrace.running());
    EXPECT_EQ(office.KILL(2), 0);
    EXPECT_FALSE(trace.leftovers());
    VantoOOClassType::SetOptions(testOfficeOptions());
    ASSERT_EQ(office.INIT(0), 0);
    reaper.watch(office);
    EXPECT_EQ(office.newCalc(), 0);
  }
  other.KILL(2);
}

TEST_F(OfficeTest, StoringUnderPathsWithBlanksAndCyrillic) {
  ScratchFolder folder("vantodoc-store");
  fs::path dir = folder.path() / "Мои документы" / "отчёт за май";
  fs::create_directories(dir);

  ASSERT_EQ(office.newWriter(), 0);
  ASSERT_EQ(setWriterText(office, "Итого к оплате: 1 234,56 руб."), 0);
  EXPECT_EQ(office.SAVE(), -1);  // never stored: no location

  fs::path odt = dir / "Счёт № 5.odt";
  ASSERT_EQ(office.StoreToFile(odt.string(), 0), 0);
  EXPECT_EQ(office.SAVE(), 0);  // now it has a location
  // The bytes of the first store, to tell below whether a later one touched the file.
  std::string first = slurp(odt);
  ASSERT_FALSE(first.empty());

  ASSERT_EQ(setWriterText(office, "Изменено"), 0);
  // With 0 as the second argument an existing file is refused; with 1, below, it is replaced.
  EXPECT_EQ(office.StoreToFile(odt.string(), 0), -1);
  EXPECT_TRUE(slurp(odt) == first) << "a refused store left the file as it was";
  EXPECT_EQ(office.StoreToFile(odt.string(), 1), 0);
  EXPECT_FALSE(slurp(odt) == first);
  auto text = odf::read("text", odt.string());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], "Изменено");

  fs::path doc = dir / "Счёт № 5.doc";
  ASSERT_EQ(office.SAVEAS(doc.string(), "MS Word 97"), 0);
  EXPECT_NE(convertIndependently(doc, "txt:Text", "txt").find("Изменено"), std::string::npos);
  ASSERT_EQ(office.CLOSEDOCUMENT(), 0);

  ASSERT_EQ(office.newCalc(), 0);
  ASSERT_EQ(setFirstCell(office, "Товары и услуги"), 0);
  fs::path xls = dir / "Книга 1.xls";
  ASSERT_EQ(office.SAVEAS(xls.string(), "MS Excel 97"), 0);
  // The format reaches the shell unquoted, so the filter name, which holds blanks, brings its own
  // double quotes.
  EXPECT_NE(convertIndependently(xls, "csv:\"Text - txt - csv (StarCalc)\":44,34,76", "csv")
                .find("Товары и услуги"),
            std::string::npos);
  EXPECT_EQ(office.SAVEAS((dir / "x.xls").string(), "Нет такого фильтра"), -1);
}

TEST_F(OfficeTest, PageMarginsAndOrientationOnWriterAndCalc) {
  ScratchFolder folder("vantodoc-page");
  for (bool calc : {false, true}) {
    ASSERT_EQ(calc ? office.newCalc() : office.newWriter(), 0);
    // Lengths are in hundredths of a millimetre: the A4 width of 210 mm is 21000.
    EXPECT_EQ(office.SETPAGEMARGINS(0, 0, 0, 0), 0);
    EXPECT_EQ(office.SETPAGEPROPS(1), 0);
    EXPECT_EQ(office.SETPAGEPROPS(1), 0);  // already landscape: nothing changes
    fs::path a4 = folder.path() / (calc ? "a4.ods" : "a4.odt");
    ASSERT_EQ(office.StoreToFile(a4.string(), 1), 0);

    // A3 portrait turned landscape: a side of 42000, past 16 bits.
    Handle style = office.GETPAGESTYLE();
    ASSERT_NE(style, 0);
    office.PutProperty(style, "Width", ANY(29700), VT_I4);
    office.PutProperty(style, "Height", ANY(42000), VT_I4);
    // The style is still landscape from the calls above; left so, SETPAGEPROPS(1) would find
    // nothing to turn and the sides would stay 29700 by 42000.
    office.PutProperty(style, "IsLandscape", ANY(0), VT_BOOL);
    office.Release(style);
    // The second margin is left out and must keep the 0 set before, while the first and third
    // change: the file must show left 2000, right 0, top 1500.
    EXPECT_EQ(office.SETPAGEMARGINS(2000, {}, 1500), 0);
    EXPECT_EQ(office.SETPAGEPROPS(1), 0);
    fs::path a3 = folder.path() / (calc ? "a3.ods" : "a3.odt");
    ASSERT_EQ(office.StoreToFile(a3.string(), 1), 0);
    ASSERT_EQ(office.CLOSEDOCUMENT(), 0);

    std::string master = calc ? "Default" : "Standard";
    auto find = [&](const fs::path& file) {
      for (auto& p : odf::pages(file.string()))
        if (p.name == master) return p;
      // The failure is recorded and an empty page returned, so the test goes on to the other file
      // and the next kind of document.
      ADD_FAILURE() << "no master page " << master << " in " << file;
      return odf::Page{};
    };
    odf::Page p4 = find(a4);
    EXPECT_EQ(p4.orientation, "landscape");
    EXPECT_NEAR(p4.width, 29700, 2);
    EXPECT_NEAR(p4.height, 21000, 2);
    EXPECT_EQ(p4.left + p4.right + p4.top + p4.bottom, 0);
    odf::Page p3 = find(a3);
    EXPECT_EQ(p3.orientation, "landscape") << calc;
    EXPECT_NEAR(p3.width, 42000, 2) << calc;
    EXPECT_NEAR(p3.height, 29700, 2) << calc;
    EXPECT_NEAR(p3.left, 2000, 2);
    EXPECT_EQ(p3.right, 0);
    EXPECT_NEAR(p3.top, 1500, 2);
  }
}

TEST_F(OfficeTest, DispatchCopyPasteLocksAndPrinting) {
  ScratchFolder folder("vantodoc-dispatch");
  ASSERT_EQ(office.newWriter(), 0);
  ASSERT_EQ(setWriterText(office, "Копия строки"), 0);
  EXPECT_EQ(office.EXECUTEDISPATCH(".uno:SelectAll"), 0);
  EXPECT_EQ(office.COPYTEXT(), 0);
  office.RELEASEDOCUMENT();  // the first document stays open in the office
  ASSERT_EQ(office.newWriter(), 0);
  EXPECT_EQ(office.PASTETEXT(), 0);
  // Sought within the text, not compared with the whole, so a paragraph break added by pasting
  // does not matter.
  EXPECT_NE(writerText(office).find("Копия строки"), std::string::npos);

  ANY locked;
  EXPECT_EQ(office.SETSCREENUPDATING(0), 0);
  EXPECT_EQ(office.SETSCREENUPDATING(0), 0);
  EXPECT_EQ(office.SETSCREENUPDATING(1), 0);
  office.CallMethod(office.IDOCUMENT, "hasControllersLocked", {}, locked);
  EXPECT_EQ(locked, ANY(1));  // two locks, one released
  EXPECT_EQ(office.SETSCREENUPDATING(1), 0);
  office.CallMethod(office.IDOCUMENT, "hasControllersLocked", {}, locked);
  EXPECT_EQ(locked, ANY(0));

  fs::path printed = folder.path() / "печать.ps";
  // Parameters wait in a queue for the next call that takes them. PRINTDOCUMENT must leave it
  // empty, or they would go on to a later call.
  office.SETPARAM("FileName", ANY(printed.string()), VT_BSTR);
  EXPECT_EQ(office.PRINTDOCUMENT(1), 0);
  EXPECT_TRUE(office.PQ->empty());
  // file_size throws for a missing file, so a print that produced nothing is turned into size 0
  // and fails the check instead.
  EXPECT_GT(fs::exists(printed) ? fs::file_size(printed) : 0, 0u);
}

TEST_F(OfficeTest, DataSourceRegisteredTwice) {
  ScratchFolder folder("vantodoc-source");
  fs::path data = folder.path() / "база данных";
  fs::create_directories(data);
  std::ofstream(data / "goods.csv") << "name,price\nЧай,12.50\n";
  ASSERT_EQ(office.newWriter(), 0);
  std::string location = OfficeProcess::fileUrl(data.string());
  // Given without an extension; the library adds .odb, as the check of the file below shows.
  fs::path odb = data / "Товары";
  for (int round = 0; round < 2; ++round) {
    // Set again in each round, because INSERTDATASOURCE empties the queue. The second round meets
    // a name and a file that already exist and must succeed all the same.
    office.SETPARAM("Extension", ANY("csv"), VT_BSTR);
    office.SETPARAM("HeaderLine", ANY(1), VT_BOOL);
    EXPECT_EQ(office.INSERTDATASOURCE("vantodoc_goods", location, "flat", odb.string(), "goods"), 0) << round;
    EXPECT_TRUE(office.PQ->empty());
  }
  ANY registered;
  office.CallMethod(office.IDBCONTEXT, "hasByName", {Variant::str("vantodoc_goods")}, registered);
  EXPECT_EQ(registered, ANY(1));
  fs::path file = data / "Товары.odb";
  ASSERT_TRUE(fs::exists(file));
  auto source = odf::read("odb", file.string());
  ASSERT_GE(source.size(), 2u);
  EXPECT_EQ(source[0], "../|text/csv");  // the folder of the .odb, as a flat (CSV) source
  EXPECT_EQ(source[1], "goods");
}

TEST(OfficeHandOver, VisibleDocumentOutlivesKillZero) {
  ScratchFolder folder("vantodoc-show");
  // Up before INIT, since the office has to open a window on it, and declared before the instance,
  // so it is destroyed after it.
  PrivateDisplay display;
  ASSERT_TRUE(display.started()) << "Xvfb did not start";

  VantoOOClassType::SetOptions(testOfficeOptions());
  OfficeReaper reaper;
  TestInstance office;
  ASSERT_EQ(office.INIT(0), 0);
  reaper.watch(office);
  // Taken before KILL(0), after which the library no longer holds this office.
  OfficeTrace trace(office);
  fs::path file = folder.path() / "Показ.odt";
  ASSERT_EQ(office.newWriter(), 0);
  ASSERT_EQ(setWriterText(office, "Показать пользователю"), 0);
  ASSERT_EQ(office.StoreToFile(file.string(), 1), 0);
  ASSERT_EQ(office.CLOSEDOCUMENT(), 0);
  // Loaded with 0, 0 where newWriter passes 1, 1: this document is shown, and KILL(0) must
  // therefore leave its office to the user.
  ASSERT_EQ(office.LoadComponent(2, 0, 0, OfficeProcess::fileUrl(file.string()), ""), 0);
  EXPECT_EQ(office.KILL(0), 0);
  EXPECT_TRUE(trace.running());
  std::string windows = run("xdotool search --name 'Показ' 2>/dev/null");
  EXPECT_FALSE(windows.empty()) << "no window of the document";

  EXPECT_TRUE(signalOffice(trace.pid, trace.pipe));  // the test ends it by its process id
  // Nothing in the test removes the office's folder and pipe files, and they may go a little after
  // the process does, so they are looked for again for up to ten seconds.
  auto until = std::chrono::steady_clock::now() + 10s;
  while (trace.leftovers() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(trace.leftovers());
}

// The test's end of an office handed over to its user reaches that office
// alone: a process that took its number since, or one already ended, is
// left as it is.
TEST(SignalOffice, ReachesTheOfficeAloneNeverAnotherProcess) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sleep", "sleep", "60", (char*)nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  auto until = std::chrono::steady_clock::now() + 10s;
  // Until the exec has happened the child shows the test's command line, and the mark would not be
  // found.
  while (!processRuns(pid, "sleep") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(processRuns(pid, "sleep"));
  EXPECT_FALSE(signalOffice(pid, "office_pipe_of_the_test")) << "not the office";
  EXPECT_TRUE(processRuns(pid, "sleep"));
  EXPECT_TRUE(signalOffice(pid, "sleep"));
  int status = 0;
  // Reaping the child frees its number, so the last call below finds either no process or one
  // without the mark.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Shows that the signal ended the process, and not the end of its 60 seconds.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_FALSE(signalOffice(pid, "sleep")) << "ended";
}
