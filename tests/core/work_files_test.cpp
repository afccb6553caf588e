#include "core/work_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <regex>

#include "core/program_state.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "tests/core/tables_fixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The frame's mask of leftovers, split where "??-" would read as a trigraph.
const char* kLeftoverMask =
    "????????"
    "-????"
    "-????"
    "-????"
    "-????????????.*";

TEST(UniqueName, HasTheFixedFormAndDiffersEachTime) {
  std::string a = UniqueName(), b = UniqueName();
  EXPECT_NE(a, b);
  const std::regex form("AB[0-9]{4}CD-[0-9]{4}-[0-9]{4}-[0-9]{4}-EE00[0-9]{4}FFFF");
  for (const std::string& n : {a, b}) {
    EXPECT_EQ(n.size(), 36u);
    EXPECT_TRUE(std::regex_match(n, form)) << n;
  }
  EXPECT_EQ(UniqueNameOf(7, 7, 7, 7, 7), "AB0007CD-0007-0007-0007-EE000007FFFF");
  EXPECT_EQ(UniqueNameOf(9999, 0, 10, 100, 9999), "AB9999CD-0000-0010-0100-EE009999FFFF");
}

class WorkFilesTest : public TablesTest {
 protected:
  void touch(const fs::path& p) { std::ofstream(p) << "x"; }
};

TEST_F(WorkFilesTest, TempFolderIsTheUsersOwnAndMadeOnDemand) {
  std::string folder = TempFolder();
  EXPECT_EQ(folder, (folder_ / "cache" / "Tallix" / "Work" / "tmp").string() + "/");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(WorkFilesTest, NewWorkFileNameGivesWorkFileAFreshFile) {
  NewWorkFileName();
  std::string first = WorkFileName;
  EXPECT_EQ(first.rfind(TempFolder(), 0), 0u);
  EXPECT_EQ(first.size(), TempFolder().size() + 36 + 4);
  EXPECT_EQ(first.substr(first.size() - 4), ".tmp");
  EXPECT_FALSE(fs::exists(first));  // named, not made

  auto& work = WorkFile();
  work.rec.NUMBER = 1;
  ASSERT_EQ(work.insert(), Status::Ok);
  EXPECT_TRUE(fs::exists(first));
  work.kill();
  NewWorkFileName();
  EXPECT_NE(WorkFileName, first);
  ASSERT_EQ(work.useFile(), Status::Ok);
  EXPECT_EQ(work.file().records(), 0);  // a report given an empty work file finds no rows
}

// A register's work file goes when the register ends, open or not, and a
// window that called it finds its own name again.
TEST_F(WorkFilesTest, AFreshWorkFileGoesWithItsScope) {
  NewWorkFileName();
  const std::string before = WorkFileName;
  std::string inScope;
  {
    const FreshWorkFile fresh;
    inScope = WorkFileName;
    EXPECT_NE(inScope, before);
    auto& work = WorkFile();
    ASSERT_EQ(work.useFile(), Status::Ok);  // open until killed, as a walk leaves it
    ASSERT_EQ(work.file().stream(), Status::Ok);
    work.rec.NUMBER = 1;
    ASSERT_EQ(work.file().add(), Status::Ok);
    EXPECT_TRUE(fs::exists(inScope));
  }
  EXPECT_FALSE(fs::exists(inScope));
  EXPECT_FALSE(fs::exists(inScope + "-journal"));
  EXPECT_FALSE(isThrowawayFile(inScope));  // the mark goes with the file
  EXPECT_EQ(WorkFileName, before);
}

TEST_F(WorkFilesTest, WorkFileNamesAreNeverCutShort) {
  fs::path deep = folder_ / std::string(120, 'a') / std::string(120, 'b');
  setenv("XDG_CACHE_HOME", deep.c_str(), 1);
  NewWorkFileName();
  EXPECT_GT(WorkFileName.size(), 255u);
  EXPECT_EQ(WorkFileName.substr(WorkFileName.size() - 4), ".tmp");
  auto& work = WorkFile();
  ASSERT_EQ(work.insert(), Status::Ok);
  EXPECT_TRUE(fs::exists(WorkFileName));
}

TEST_F(WorkFilesTest, TwoThreadsWriteTwoWorkFiles) {
  InstallThreadDictionary();
  auto fill = [](Long marker, std::promise<std::string>& name, std::shared_future<void> go) {
    return [marker, &name, go] {
      NewWorkFileName();
      go.wait();  // both write at the same time
      auto& work = WorkFile();
      for (Long i = 0; i < 50; ++i) {
        work.clear();
        work.rec.NUMBER = marker;
        ASSERT_EQ(work.insert(), Status::Ok);
      }
      work.kill();
      name.set_value(WorkFileName);
    };
  };
  std::promise<void> go;
  std::shared_future<void> started = go.get_future().share();
  std::promise<std::string> a, b;
  startThread(fill(1, a, started));
  startThread(fill(2, b, started));
  go.set_value();
  std::string fileA = a.get_future().get(), fileB = b.get_future().get();
  ASSERT_NE(fileA, fileB);

  // The report's side: it is given the name and reads the rows back.
  for (auto [file, marker] : {std::pair{fileA, Long(1)}, std::pair{fileB, Long(2)}}) {
    WorkFile().kill();
    WorkFileName = file;
    TableFile& f = WorkFile().file();
    int rows = 0;
    while (f.next() == Status::Ok) {
      EXPECT_EQ(WorkFile().rec.NUMBER, marker);
      ++rows;
    }
    EXPECT_EQ(rows, 50) << file;
  }
}

TEST_F(WorkFilesTest, LeftoversGoMatchingFilesOnly) {
  std::string folder = TempFolder();
  touch(folder + UniqueName() + ".tmp");
  touch(folder + UniqueName() + ".zip");
  touch(folder + "Tallixor_20240115.tlx");
  touch(folder + "AB0001CD-0001.tmp");
  fs::create_directory(folder + UniqueName() + ".dir");
  DeleteFilesByMask("  " + folder + " ", " " + std::string(kLeftoverMask) + "  ");
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (name.rfind("copy-", 0) == 0) continue;  // the copies' lock files
    left.push_back(name.size() > 36 && name[8] == '-' ? name.substr(36) : name);
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".dir", "AB0001CD-0001.tmp", "Tallixor_20240115.tlx"}));

  DeleteFilesByMask(folder, "nothing-matches-*.xyz");  // nothing to do, nothing happens
}

TEST_F(WorkFilesTest, FileThatCannotBeRemovedStaysAndTheRestGo) {
  std::string folder = TempFolder();
  std::string stuck = folder + UniqueName() + ".tmp", other = folder + UniqueName() + ".tmp";
  touch(stuck);
  touch(other);
  if (std::system(("chattr +i '" + stuck + "' 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no chattr here";
  DeleteFilesByMask(folder, kLeftoverMask);
  EXPECT_TRUE(fs::exists(stuck));
  EXPECT_FALSE(fs::exists(other));
  std::system(("chattr -i '" + stuck + "'").c_str());
}

TEST_F(WorkFilesTest, FilesOfAnotherRunningCopyAreNeverRemoved) {
  Helper copy = startTablesHelper("claim-work-file", folder_);
  ASSERT_TRUE(copy.waitFor(folder_ / "claimed"));
  std::string theirs;
  std::getline(std::ifstream(folder_ / "claimed"), theirs);
  ASSERT_TRUE(fs::exists(theirs));
  std::string orphan = TempFolder() + UniqueName() + ".tmp";
  touch(orphan);

  DeleteFilesByMask(TempFolder(), kLeftoverMask);
  EXPECT_TRUE(fs::exists(theirs));  // the other copy still runs
  EXPECT_FALSE(fs::exists(orphan));

  ASSERT_TRUE(copy.kill());
  DeleteFilesByMask(TempFolder(), kLeftoverMask);
  EXPECT_FALSE(fs::exists(theirs));  // its copy has ended: a leftover now
}

TEST_F(WorkFilesTest, OwnWorkFilesAreKeptWhileThisCopyRuns) {
  NewWorkFileName();
  WorkFile().rec.NUMBER = 1;
  ASSERT_EQ(WorkFile().insert(), Status::Ok);
  WorkFile().kill();
  DeleteFilesByMask(TempFolder(), kLeftoverMask);
  EXPECT_TRUE(fs::exists(WorkFileName));
}

TEST(WorkFilesHelper, DISABLED_Run) {
  std::filesystem::current_path(Helper::folder());
  if (Helper::mode() != "claim-work-file") return;
  setenv("XDG_CACHE_HOME", (fs::path(Helper::folder()) / "cache").c_str(), 1);
  InitDictionary();
  NewWorkFileName();
  WorkFile().rec.NUMBER = 1;
  ASSERT_EQ(WorkFile().insert(), Status::Ok);
  WorkFile().kill();
  // Put in place whole: the test reads the name as soon as the file is there.
  const fs::path claimed = fs::path(Helper::folder()) / "claimed";
  std::ofstream(claimed.string() + ".new") << WorkFileName << "\n";
  fs::rename(claimed.string() + ".new", claimed);
  std::this_thread::sleep_for(60s);  // until killed
}

}  // namespace
