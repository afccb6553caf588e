#include "platform/runtime/settings_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QSettings>
#include <QString>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "SOFTWARE\\Tallix\\Work";

class Settings : public testing::Test {
 protected:
  Settings() : file((folder.path() / "Work.ini").string()), store(file) { store.open(kKey); }

  // Another object on the same file: reads what reached the disk.
  std::string fromDisk(std::string_view key, std::string_view name) {
    SettingsStore other(file);
    other.open(kKey);
    return other.get(key, name, "<missing>");
  }

  ScratchFolder folder{"work-settings"};
  std::string file;
  SettingsStore store;
};

}  // namespace

TEST_F(Settings, MissingValuesGiveTheDefaultAndWrittenOnesComeBack) {
  EXPECT_EQ(store.get("", "FontName"), "");
  EXPECT_EQ(store.get("", "FontName", "Times New Roman"), "Times New Roman");

  ASSERT_TRUE(store.set("", "FontName", "Arial"));
  EXPECT_EQ(store.get("", "FontName", "Times New Roman"), "Arial");
  EXPECT_EQ(fromDisk("", "FontName"), "Arial");

  // Present but empty is not missing.
  ASSERT_TRUE(store.set("", "EMailShet", ""));
  EXPECT_EQ(store.get("", "EMailShet", "x"), "");

  // A value is replaced, not added twice.
  ASSERT_TRUE(store.set("", "FontName", "Liberation Serif"));
  EXPECT_EQ(fromDisk("", "FontName"), "Liberation Serif");
}

// Every write replaces the file and syncs it: what is written as it already
// stands is not written at all, so a start that changes nothing leaves the
// file alone; several numbers go in one write.
TEST_F(Settings, AValueAsItStandsIsNotWrittenAgain) {
  auto inode = [&] {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_ino;
  };
  ASSERT_TRUE(store.setNumbers("", {{"DateStart", 75500}, {"DateEnd", 75569}}));
  ASSERT_TRUE(store.set("", "FontName", "Arial"));
  ASSERT_TRUE(store.updatePosition("Main", {1, 2, 300, 400, WindowState::Normal}));
  auto written = inode();
  EXPECT_TRUE(store.setNumbers("", {{"DateStart", 75500}, {"DateEnd", 75569}}));
  EXPECT_TRUE(store.setNumber("", "DateEnd", 75569));
  EXPECT_TRUE(store.set("", "FontName", "Arial"));
  EXPECT_TRUE(store.updatePosition("Main", {1, 2, 300, 400, WindowState::Normal}));
  EXPECT_EQ(inode(), written) << "nothing changed, nothing written";

  EXPECT_TRUE(store.setNumbers("", {{"DateStart", 75500}, {"DateEnd", 75570}}));
  EXPECT_NE(inode(), written);
  EXPECT_EQ(fromDisk("", "DateEnd"), "75570");
  EXPECT_EQ(fromDisk("", "DateStart"), "75500");
  // An empty value is written where none was: present is not missing.
  EXPECT_TRUE(store.set("", "EMailShet", ""));
  EXPECT_EQ(fromDisk("", "EMailShet"), "");
}

TEST_F(Settings, FullAndRelativeKeyPathsNameTheSamePlace) {
  ASSERT_TRUE(store.set(kKey, "DateStart", "75569"));
  EXPECT_EQ(store.get("", "DateStart"), "75569");
  EXPECT_EQ(store.get("software\\tallix\\work\\", "DateStart"), "75569")
      << "registry paths ignore case and a trailing separator";

  ASSERT_TRUE(store.set("SOFTWARE\\Tallix\\Work\\Main", "Width", "640"));
  EXPECT_EQ(store.get("Main", "Width"), "640");
  EXPECT_EQ(store.get("Main\\", "Width"), "640");

  // A key that merely begins like the opened one is a sub-key of its own.
  ASSERT_TRUE(store.set("SOFTWARE\\Tallix\\WorkOld", "DateStart", "1"));
  EXPECT_EQ(store.get("", "DateStart"), "75569");
  EXPECT_EQ(store.get("SOFTWARE\\Tallix\\WorkOld", "DateStart"), "1");
}

struct RoundTrip {
  const char* title;
  const char* key;
  const char* name;
  const char* value;
};
std::ostream& operator<<(std::ostream& os, const RoundTrip& c) { return os << c.title; }

class SettingsRoundTrip : public Settings, public testing::WithParamInterface<RoundTrip> {};

TEST_P(SettingsRoundTrip, ComesBackByteForByte) {
  const RoundTrip& c = GetParam();
  ASSERT_TRUE(store.set(c.key, c.name, c.value));
  EXPECT_EQ(store.get(c.key, c.name, "<missing>"), c.value);
  EXPECT_EQ(fromDisk(c.key, c.name), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsRoundTrip,
    testing::Values(RoundTrip{"cyrillic value", "", "FontName", "Шрифт Обычный ёЁ"},
                    RoundTrip{"cyrillic key and name", "Справочник\\Товары", "Вид цены", "Оптовая"},
                    RoundTrip{"commas", "", "Destinations", "1, 2,3"},
                    RoundTrip{"blanks at both ends", "", "FontName", "  Times New Roman  "},
                    RoundTrip{"quotes and ini syntax", "", "Note", "a=\"b\"; [c] #d"},
                    RoundTrip{"line breaks and backslashes", "", "Note", "C:\\Temp\\x|y\r\nz\ttab"},
                    RoundTrip{"looks like a Qt variant", "", "Note", "@Variant(\\0\\0)"},
                    RoundTrip{"percent escapes", "", "Note", "%2F %U0410 %%"},
                    RoundTrip{"name with slashes", "", "a/b\\c", "slash"},
                    RoundTrip{"name with percent", "", "100%", "full"},
                    RoundTrip{"key named like the ini default group", "General", "x", "1"},
                    RoundTrip{"slash inside a key part", "Browse/Sclad", "Width", "5"}));

TEST_F(Settings, ANameWithASlashStaysAValueOfItsKey) {
  ASSERT_TRUE(store.set("", "A/B", "value"));
  EXPECT_EQ(store.get("A", "B", "<missing>"), "<missing>");
  ASSERT_TRUE(store.deleteKey("A"));
  EXPECT_EQ(store.get("", "A/B"), "value");
}

struct NumberCase {
  const char* stored;
  int64_t expected;  // with fallback -1
};
std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << '"' << c.stored << '"'; }

class SettingsNumbers : public Settings, public testing::WithParamInterface<NumberCase> {};

TEST_P(SettingsNumbers, ReadAsWholeNumbersOrTheDefault) {
  ASSERT_TRUE(store.set("", "Value", GetParam().stored));
  EXPECT_EQ(store.getNumber("", "Value", -1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, SettingsNumbers,
                         testing::Values(NumberCase{"75569", 75569}, NumberCase{" -15 ", -15},
                                         NumberCase{"+7", 7}, NumberCase{"0", 0},
                                         NumberCase{"16711680", 16711680}, NumberCase{"", -1},
                                         NumberCase{"  ", -1}, NumberCase{"12abc", -1}, NumberCase{"abc", -1},
                                         NumberCase{"1.5", -1}, NumberCase{"--1", -1},
                                         NumberCase{"99999999999999999999", -1}));

TEST_F(Settings, NumbersAreWrittenAsDecimalText) {
  EXPECT_EQ(store.getNumber("", "VidPrice1"), 0) << "a missing number reads as 0";
  EXPECT_EQ(store.getNumber("", "VidPrice1", 3), 3);
  ASSERT_TRUE(store.setNumber("", "FontColor", 255));
  ASSERT_TRUE(store.setNumber("", "Negative", -36161));
  EXPECT_EQ(store.get("", "FontColor"), "255");
  EXPECT_EQ(store.getNumber("", "Negative"), -36161);
}

TEST_F(Settings, DeletingAKeyTakesItsValuesAndSubKeys) {
  ASSERT_TRUE(store.set("", "MenuButton", "1"));
  ASSERT_TRUE(store.set("Main", "Width", "640"));
  ASSERT_TRUE(store.set("Lists", "SortHeader_1", "2"));
  ASSERT_TRUE(store.set("Lists\\Inner", "SortHeader_2", "3"));

  ASSERT_TRUE(store.deleteKey("Lists"));
  EXPECT_EQ(store.get("Lists", "SortHeader_1", "<missing>"), "<missing>");
  EXPECT_EQ(store.get("Lists\\Inner", "SortHeader_2", "<missing>"), "<missing>");
  EXPECT_EQ(fromDisk("Lists\\Inner", "SortHeader_2"), "<missing>");
  EXPECT_EQ(store.get("Main", "Width"), "640") << "a sibling key stays";
  EXPECT_EQ(store.get("", "MenuButton"), "1") << "the parent's values stay";

  EXPECT_TRUE(store.deleteKey("Never\\Written"));
}

TEST_F(Settings, DeletingTheProgramKeyEmptiesTheStore) {
  for (const char* whole : {kKey, ""}) {
    SCOPED_TRACE(whole);
    ASSERT_TRUE(store.set("", "MenuButton", "1"));
    ASSERT_TRUE(store.updatePosition("Main", {10, 20, 300, 200, WindowState::Normal}));
    ASSERT_TRUE(store.deleteKey(whole));
    EXPECT_EQ(store.get("", "MenuButton", "<missing>"), "<missing>");
    EXPECT_FALSE(store.fetchPosition("Main"));
    EXPECT_EQ(fromDisk("", "MenuButton"), "<missing>");
    // The store carries on: the program writes the report period right after.
    ASSERT_TRUE(store.set("", "DateStart", "75569"));
    EXPECT_EQ(fromDisk("", "DateStart"), "75569");
  }
}

TEST_F(Settings, WindowPositionsPerProcedure) {
  EXPECT_FALSE(store.fetchPosition("Browse_Sclad"));

  WindowPosition sclad{-8, -30, 1024, 768, WindowState::Maximized};
  WindowPosition form{15, 40, 600, 420, WindowState::Normal};
  WindowPosition frame{0, 0, 386, 190, WindowState::Minimized};
  ASSERT_TRUE(store.updatePosition("Browse_Sclad", sclad));
  ASSERT_TRUE(store.updatePosition("Form_Sclad", form));
  ASSERT_TRUE(store.updatePosition("Main", frame));

  EXPECT_EQ(store.fetchPosition("Browse_Sclad"), sclad);
  EXPECT_EQ(store.fetchPosition("Form_Sclad"), form);
  EXPECT_EQ(store.fetchPosition("Main"), frame);
  EXPECT_EQ(store.get("Browse_Sclad", "Width"), "1024") << "kept under the procedure's name";

  form.width = 700;
  ASSERT_TRUE(store.updatePosition("Form_Sclad", form));
  SettingsStore other(file);
  other.open(kKey);
  EXPECT_EQ(other.fetchPosition("Form_Sclad"), form);
  EXPECT_EQ(other.fetchPosition("Browse_Sclad"), sclad);
}

struct DamagedPosition {
  const char* title;
  const char* name;
  const char* value;
  bool usable;
};
std::ostream& operator<<(std::ostream& os, const DamagedPosition& c) { return os << c.title; }

class SettingsDamagedPosition : public Settings, public testing::WithParamInterface<DamagedPosition> {};

TEST_P(SettingsDamagedPosition, IsNotUsed) {
  const DamagedPosition& c = GetParam();
  ASSERT_TRUE(store.updatePosition("Main", {10, 20, 300, 200, WindowState::Maximized}));
  ASSERT_TRUE(store.set("Main", c.name, c.value));
  auto p = store.fetchPosition("Main");
  EXPECT_EQ(p.has_value(), c.usable);
  if (p && c.usable && std::string(c.name) == "State") {
    EXPECT_EQ(p->state, WindowState::Normal) << "an unknown state opens the window normally";
  }
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsDamagedPosition,
                         testing::Values(DamagedPosition{"zero width", "Width", "0", false},
                                         DamagedPosition{"negative height", "Height", "-5", false},
                                         DamagedPosition{"width not a number", "Width", "wide", false},
                                         DamagedPosition{"x empty", "X", "", false},
                                         DamagedPosition{"y beyond int", "Y", "4294967296", false},
                                         DamagedPosition{"unknown state", "State", "7", true},
                                         DamagedPosition{"state not a number", "State", "max", true}));

TEST_F(Settings, ThreadsWriteAtOnceAndNothingIsLostOrMixed) {
  constexpr int kWriters = 6, kEach = 8;  // each write goes to the disk: a few suffice
  std::atomic<bool> go{false}, done{false};
  std::atomic<int> mixed{0}, failed{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        std::string name = "Поток" + std::to_string(w) + "_" + std::to_string(i);
        if (!store.set("Потоки", name, std::to_string(w * 1000 + i))) ++failed;
        // Every writer puts its own figure in all four fields; a reader must
        // never see two writers' figures in one position.
        int k = w * 1000 + i + 1;
        if (!store.updatePosition("Shared", {k, k, k, k, WindowState::Normal})) ++failed;
      }
    });
  }
  std::thread reader([&] {
    while (!done) {
      if (auto p = store.fetchPosition("Shared"))
        if (p->x != p->y || p->x != p->width || p->x != p->height) ++mixed;
      std::this_thread::yield();
    }
  });
  go = true;
  for (auto& t : threads) t.join();
  done = true;
  reader.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(mixed, 0);

  SettingsStore other(file);
  other.open(kKey);
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kEach; ++i) {
      std::string name = "Поток" + std::to_string(w) + "_" + std::to_string(i);
      ASSERT_EQ(other.get("Потоки", name, "<missing>"), std::to_string(w * 1000 + i)) << name;
    }
}

TEST_F(Settings, AValueWrittenOnOneThreadIsReadOnAnotherAtOnce) {
  for (int round = 0; round < 10; ++round) {
    std::string value = "значение " + std::to_string(round);
    std::thread writer([&] { ASSERT_TRUE(store.set("", "Shared", value)); });
    writer.join();
    std::string seen;
    std::thread reader([&] { seen = store.get("", "Shared"); });
    reader.join();
    ASSERT_EQ(seen, value);
  }
}

TEST_F(Settings, AWriteSurvivesACrashRightAfterIt) {
  // Forked, so that the child writes to this test's own file.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        SettingsStore crashing(file);
        crashing.open(kKey);
        crashing.set("", "DateEnd", "75600");
        crashing.updatePosition("Main", {1, 2, 300, 400, WindowState::Normal});
        std::_Exit(0);  // no destructor, no close
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(fromDisk("", "DateEnd"), "75600");
  SettingsStore other(file);
  EXPECT_EQ(other.fetchPosition("Main"), (WindowPosition{1, 2, 300, 400, WindowState::Normal}));
}

TEST(SettingsFailure, AWriteThatCannotReachTheDiskSaysSoAndIsNotPretended) {
  ScratchFolder folder{"work-settings"};
  // The configuration "folder" is a plain file, so nothing can be written
  // below it, whoever runs the test.
  fs::path blocker = folder.path() / "blocker";
  std::ofstream(blocker) << "x";
  SettingsStore store((blocker / "Work.ini").string());
  std::vector<std::string> told;
  store.onWriteFailure([&](const std::string& path) { told.push_back(path); });
  store.open(kKey);
  EXPECT_FALSE(store.set("", "FontName", "Arial"));
  EXPECT_EQ(store.get("", "FontName", "<missing>"), "<missing>");
  EXPECT_FALSE(store.updatePosition("Main", {1, 2, 3, 4, WindowState::Normal}));
  EXPECT_FALSE(store.fetchPosition("Main"));
  EXPECT_FALSE(store.setNumbers("", {{"DateStart", 1}}));
  // Told once, naming the file, whichever write failed first.
  EXPECT_EQ(told, std::vector<std::string>{(blocker / "Work.ini").string()});

  // Once the folder can be made, writing works again and says so.
  fs::remove(blocker);
  EXPECT_TRUE(store.set("", "FontName", "Arial"));
  EXPECT_EQ(store.get("", "FontName"), "Arial");
  EXPECT_TRUE(fs::exists(blocker / "Work.ini"));
}

TEST(SettingsFailure, AFailedDeleteKeepsTheValues) {
  ScratchFolder folder{"work-settings"};
  fs::path file = folder.path() / "Work.ini";
  SettingsStore store(file.string());
  store.open(kKey);
  ASSERT_TRUE(store.set("Lists", "SortHeader_1", "2"));
  ASSERT_TRUE(store.updatePosition("Main", {1, 2, 3, 4, WindowState::Maximized}));
  // The file cannot be replaced while its folder refuses new entries; a
  // folder where the file's name is taken by a folder does that for root too.
  fs::path moved = folder.path() / "saved.ini";
  fs::rename(file, moved);
  fs::create_directory(file);
  EXPECT_FALSE(store.deleteKey(""));
  EXPECT_EQ(store.get("Lists", "SortHeader_1"), "2");
  EXPECT_EQ(store.fetchPosition("Main"), (WindowPosition{1, 2, 3, 4, WindowState::Maximized}));
}

TEST(SettingsFailure, CloseKeepsTheStoreUsable) {
  ScratchFolder folder{"work-settings"};
  SettingsStore store((folder.path() / "Work.ini").string());
  store.open(kKey);
  ASSERT_TRUE(store.set("", "SystemTray", "1"));
  store.close();
  EXPECT_EQ(store.get("", "SystemTray"), "1");
  // A window that closes after the program closed the store still saves.
  EXPECT_TRUE(store.updatePosition("Browse_Client", {5, 5, 100, 100, WindowState::Normal}));
  EXPECT_TRUE(store.fetchPosition("Browse_Client"));
}

// A file damaged by hand or cut short: its lines that hold no setting are
// passed over and the others read; a write reaches the disk, the first one
// after the start too, or says that it did not.
class SettingsDamagedFile : public testing::TestWithParam<const char*> {};

TEST_P(SettingsDamagedFile, AWriteReachesTheDiskOrSaysItDidNot) {
  ScratchFolder folder{"work-settings"};
  const std::string file = (folder.path() / "Work.ini").string();
  std::ofstream(file) << "[General]\nFontName=Arial\n" << GetParam() << "\n[Main]\nX=5\n";
  auto bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string damaged = bytes();

  // A file that cannot grow: the write fails, and says so.
  auto writeWithoutRoom = [&] {
    SettingsStore store(file);
    store.open(kKey);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit none{};
    setrlimit(RLIMIT_FSIZE, &none);
    return store.set("", "SystemTray", "1");
  };
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(std::_Exit(writeWithoutRoom() ? 1 : 0), testing::ExitedWithCode(0), "");
  EXPECT_EQ(bytes(), damaged);

  SettingsStore store(file);
  store.open(kKey);
  EXPECT_EQ(store.get("", "FontName"), "Arial");
  EXPECT_TRUE(store.set("", "SystemTray", "1"));
  EXPECT_TRUE(store.set("", "DateEnd", "75600"));
  const std::string written = bytes();
  for (const char* line : {"SystemTray=1", "DateEnd=75600", "FontName=Arial", "X=5"})
    EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;
}

INSTANTIATE_TEST_SUITE_P(Lines, SettingsDamagedFile,
                         testing::Values("a line without an equals sign", "[Lists", "\x01\x02\xff"));

TEST(AppSettingsStore, IsOneObjectInTheUsersConfigurationFolder) {
  // Points the user's configuration folder at a folder of this program's own
  // before the process-wide store is built (nothing else here builds it);
  // both live as long as the process.
  static ScratchFolder folder("work-settings");
  static bool pointed = [] {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(folder.path().string()));
    return true;
  }();
  ASSERT_TRUE(pointed);
  SettingsStore* seen[2] = {};
  std::thread a([&] { seen[0] = &AppSettingsStore(); });
  std::thread b([&] { seen[1] = &AppSettingsStore(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], &AppSettingsStore());
  EXPECT_EQ(fs::path(AppSettingsStore().fileName()), folder.path() / "Tallix" / "Work.ini");

  AppSettingsStore().open(kKey);
  ASSERT_TRUE(AppSettingsStore().set(kKey, "SystemTray", "1"));
  SettingsStore other((folder.path() / "Tallix" / "Work.ini").string());
  other.open(kKey);
  EXPECT_EQ(other.get("", "SystemTray"), "1");
}

TEST(UserSettingsStore, ReadAheadOnAnotherThreadStillOpensOnWhatTheFileHoldsThen) {
  // The user's configuration folder is this test's own, for the stores it
  // builds; the process-wide one keeps the folder it was built with.
  ScratchFolder folder("work-settings");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                     QString::fromStdString(folder.path().string()));
  const fs::path ini = folder.path() / "Tallix" / "Work.ini";
  fs::create_directories(ini.parent_path());
  std::ofstream(ini) << "[General]\nFlatButton=0\n";

  SettingsStore store;
  std::thread([&] { store.readAhead(); }).join();
  // Another copy of the program changes the file before this one opens it.
  std::ofstream(ini) << "[General]\nFlatButton=1\nMenuButton=1\n";
  store.open(kKey);
  EXPECT_EQ(store.getNumber("", "FlatButton"), 1);
  EXPECT_EQ(store.getNumber(kKey, "MenuButton"), 1);

  // Written from this thread, though the file was read on another.
  ASSERT_TRUE(store.setNumber("", "SystemTray", 1));
  SettingsStore other(ini.string());
  other.open(kKey);
  EXPECT_EQ(other.get("", "SystemTray"), "1");
  EXPECT_EQ(other.get("", "FlatButton"), "1");
}
