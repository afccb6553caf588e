// The base class on the recording fake: what reaches the office, in which
// order and with which type words, and what comes back to the caller.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/officedoc/office_fixture.h"
#include "tests/officedoc/recording_fake.h"
#include "tests/support/scratch_folder.h"

using namespace vantodoc;
using fake::Answer;

// The fixture is built anew for each test, so a script, log or box list never carries over from
// one test to the next. SetUp scripts the least that INIT and a document load need, and each test
// adds its own answers through `s`, drives `office`, then compares the recorded lines with the
// expected ones.
class FakeOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key may carry the argument in parentheses. That keeps this answer apart from the other
    // services asked of the same createInstance, such as the DatabaseContext that later tests
    // script beside it.
    s->answer("createInstance(com.sun.star.frame.Desktop)", Answer::object("desktop"));
    s->answer("LoadComponentFromURL", Answer::object("doc"));
    s->answer("getCurrentController", Answer::object("ctrl"));
    // The hook is set on the class, not on `office`, so it outlives the fixture unless removed. It
    // turns each message box into a caption and text pair that a test can count.
    VantoOOClassType::SetMessageHook([this](const std::string& caption, const std::string& text) {
      boxes.push_back({caption, text});
    });
  }
  // The hook captured `this`, which dangles once the fixture is destroyed, so an empty function
  // replaces it before that happens.
  void TearDown() override { VantoOOClassType::SetMessageHook({}); }

  // An ASSERT in a helper leaves only the helper. After a failed INIT the test body, and load()
  // too, would still run on.
  void init(uint8_t debug = 0) { ASSERT_EQ(office.INIT(debug), 0); }
  void load() {
    init();
    ASSERT_EQ(office.newWriter(), 0);
    // Both are cleared so that a test sees only its own traffic and its first struct is number 1
    // again, as in PropertyValue1. Answers and recorded name lookups are not touched.
    s->log.clear();
    s->structCount.clear();
  }
  Handle named(const std::string& n) { return s->named(n); }
  // The log lines from the first that starts with `from` on.
  std::vector<std::string> linesFrom(const std::string& from) {
    // rfind with position 0 is a prefix test. When no line matches, the result is an empty vector,
    // which makes the comparison in the test fail instead of reading past the end.
    auto it = std::find_if(s->log.begin(), s->log.end(),
                           [&](const std::string& l) { return l.rfind(from, 0) == 0; });
    return {it, s->log.end()};
  }

  // The order of these members matters. `s` is initialised from `installed`, and `office`,
  // declared last, is destroyed first, while the fake and its state still exist.
  fake::Installed installed;
  std::shared_ptr<fake::State> s = installed.state;
  std::vector<std::pair<std::string, std::string>> boxes;
  TestInstance office;
};

TEST_F(FakeOffice, InitConnectsAndFindsTheDesktop) {
  init();
  EXPECT_NE(office.ISERVICEMANAGER, 0);
  EXPECT_EQ(office.IDESKTOP, named("desktop"));
  EXPECT_EQ(office.CC->LASTHR, 0);
  EXPECT_EQ(office.CC->LCID, 0x0400);
  // The whole log is compared, so this also shows that INIT asks for no service but the desktop.
  // The database context is made later, on demand.
  EXPECT_EQ(s->log,
            (std::vector<std::string>{"open", "call sm.createInstance(BSTR com.sun.star.frame.Desktop)"}));
}

TEST_F(FakeOffice, InitFailuresLeaveNoOfficeRunning) {
  // The first half fails at the opening itself. The second lets the opening succeed and then
  // answers the request for the desktop with nothing; both give -2.
  s->openResult = hr::ClassNotRegistered;
  EXPECT_EQ(office.INIT(1), -2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            std::make_pair(std::string("CoCreateInstance"), std::string("Класс не зарегистрирован")));
  // KILL after a failed INIT finds no office to end, yet still answers 0 and leaves CC null.
  EXPECT_EQ(office.KILL(0), 0);
  EXPECT_EQ(office.CC, nullptr);

  s->openResult = hr::Ok;
  s->log.clear();
  // This drops the answers from SetUp, so that the desktop object scripted there cannot be handed
  // out in place of the empty answer.
  s->script.clear();
  s->answer("createInstance(com.sun.star.frame.Desktop)", Answer::nothing());
  EXPECT_EQ(office.INIT(0), -2);
  EXPECT_EQ(office.IDESKTOP, 0);
  EXPECT_EQ(s->log.back(), "close Kill");  // the program calls no KILL after a failed INIT
}

TEST_F(FakeOffice, NumericMemberIsInvokedAsItsDispidWithoutLookup) {
  load();
  Variant result;
  // load() has already looked up names, so the list is emptied to make the next check speak for
  // the numeric call alone.
  s->lookups.clear();
  EXPECT_EQ(office.CallMethod(office.IDOCUMENT, "0"), 0);
  EXPECT_TRUE(s->lookups.empty());
  EXPECT_EQ(s->log.back(), "call doc.#0()");
  // The counterpart: a name that is not a number does go through the lookup, recorded as object
  // and member.
  EXPECT_EQ(office.CallMethod(office.IDOCUMENT, "store"), 0);
  EXPECT_EQ(s->lookups, std::vector<std::string>{"doc.store"});
}

TEST_F(FakeOffice, FailuresReachTheCallerAndLastHr) {
  load();
  // The key names object and member but no kind of access, so this one answer fails the put, the
  // call and the get below. Property access reports failure as 254, a method call as -1.
  s->answer("doc.Broken", Answer::fail(hr::Exception));
  EXPECT_EQ(office.PutProperty(office.IDOCUMENT, "Broken", ANY(1), VT_I4), 254);
  EXPECT_EQ(office.CC->LASTHR, hr::Exception);

  // The target starts with a known value, so a failed call that overwrote or emptied it would show
  // up.
  ANY target("kept");
  EXPECT_EQ(office.CallMethod(office.IDOCUMENT, "Broken", {}, target), -1);
  EXPECT_EQ(target, ANY("kept"));
  EXPECT_EQ(office.GetProperty(office.IDOCUMENT, "Broken", target), 254);
  EXPECT_EQ(target, ANY("kept"));

  s->answer("doc.getTitle", Answer::of(Variant::str("Без имени 1")));
  EXPECT_EQ(office.CallMethod(office.IDOCUMENT, "getTitle", {}, target), 0);
  EXPECT_EQ(target, ANY("Без имени 1"));
  // LASTHR describes the latest call, not the latest failure: the success above has replaced the
  // exception code with 0.
  EXPECT_EQ(office.CC->LASTHR, 0);
  EXPECT_TRUE(boxes.empty());  // DEBUG 0 shows nothing
}

TEST_F(FakeOffice, DebugBoxNamesTheCallAndItsFailure) {
  load();
  // The flag is changed on the running instance after INIT(0), so it has to be consulted when a
  // call fails and not just at start.
  office.CC->DEBUG = 1;
  struct Case {
    std::string member;
    Answer answer;
    bool put;
    std::string caption, text;
  };
  // An unknown member fails while its name is being looked up, so its caption says GetIdsOfNames.
  // The other members are found and fail in the call itself, so theirs say Invoke. Puts and method
  // calls share this path.
  const Case cases[] = {
      {"setString", Answer::unknown(), false, "GetIdsOfNames (setString)", "Неизвестное имя."},
      {"getByName", Answer::fail(hr::Exception), false, "Invoke (getByName)", "Исключение."},
      {"CharHeight", Answer::fail(hr::TypeMismatch), true, "Invoke (CharHeight)", "Несоответствие типа."},
      {"dead", Answer::fail(hr::ServerUnavailable), false, "Invoke (dead)", "Сервер RPC недоступен."},
      // A code the system has no text for: the error object's description.
      {"odd", Answer::fail(int32_t(0x80041234)), false, "Invoke (odd)", "fake failure"},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so a size of 1 below means exactly one box for one failure.
    boxes.clear();
    s->answer("doc." + c.member, c.answer);
    int16_t r = c.put ? office.PutProperty(office.IDOCUMENT, c.member, ANY(12), VT_I2)
                      : office.CallMethod(office.IDOCUMENT, c.member);
    EXPECT_EQ(r, c.put ? 254 : -1) << c.member;
    // An ASSERT, because the next lines read boxes[0].
    ASSERT_EQ(boxes.size(), 1u) << c.member;
    EXPECT_EQ(boxes[0].first, c.caption);
    EXPECT_EQ(boxes[0].second, c.text);
  }
}

// Each case runs a full life of the instance, from load() to KILL, and compares everything logged
// from the first release on, so a swapped, missing or extra step fails.
TEST_F(FakeOffice, KillReleasesInOrderThenEndsTheOffice) {
  struct Case {
    uint8_t mode;
    bool canShow, visible;
    std::vector<std::string> tail;  // from the first release on
  };
  // These three lines open the expected tail in every mode: what belongs to the document and the
  // database goes before the desktop is questioned or terminated, and the desktop before the
  // service manager.
  const std::vector<std::string> releases = {"release ctrl", "release doc", "release dbctx"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = releases;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Mode 2 ends the office without asking it anything, and mode 1 calls terminate first. Mode 0
  // depends on the screen: if the office cannot show windows it is ended at once; otherwise its
  // frames are walked, and one visible window is enough to hand the office over instead of ending
  // it. The objects met on the walk are released innermost first: window, frame, frames.
  const Case cases[] = {
      {2, true, true, with({"release desktop", "release sm", "close Kill"})},
      {1, false, false,
       with({"call desktop.terminate()", "release desktop", "release sm", "close Terminate"})},
      {0, false, false, with({"release desktop", "release sm", "close Kill"})},
      {0, true, false,
       with({"call desktop.getFrames()", "call frames.getCount()", "call frames.getByIndex(I4 0)",
             "call frame.getContainerWindow()", "call window.isVisible()", "release window", "release frame",
             "release frames", "release desktop", "release sm", "close Kill"})},
      {0, true, true,
       with({"call desktop.getFrames()", "call frames.getCount()", "call frames.getByIndex(I4 0)",
             "call frame.getContainerWindow()", "call window.isVisible()", "release window", "release frame",
             "release frames", "release desktop", "release sm", "close HandOver"})},
  };
  for (const auto& c : cases) {
    // Direct access to the script needs the key in lower case, while answer() takes it in any
    // case.
    s->script.erase("createinstance(com.sun.star.sdb.databasecontext)");
    s->answer("createInstance(com.sun.star.sdb.DatabaseContext)", Answer::object("dbctx"));
    s->answer("getFrames", Answer::object("frames"));
    s->answer("getCount", Answer::of(Variant::i4(1)));
    s->answer("getByIndex", Answer::object("frame"));
    s->answer("getContainerWindow", Answer::object("window"));
    // Assigning the list replaces the answer of the previous case, which a visible window after an
    // invisible one depends on.
    s->script["isvisible"] = {Answer::of(Variant::boolean(c.visible))};
    s->used.clear();
    s->canShow = c.canShow;
    load();
    // Leaves an entry in the queue, so that the check for a null PQ after KILL has something to
    // prove.
    office.SETPARAM("Hidden", ANY(1), VT_BOOL);
    // The context is made on demand. Without this call there would be no "release dbctx" line for
    // the expected tail.
    ASSERT_EQ(office.GetDatabaseContext(), 0);
    s->log.clear();
    EXPECT_EQ(office.KILL(c.mode), 0) << int(c.mode);
    EXPECT_EQ(linesFrom("release ctrl"), c.tail) << "mode " << int(c.mode) << " show " << c.canShow;
    EXPECT_EQ(office.CC, nullptr);
    EXPECT_EQ(office.PQ, nullptr);
    // The handles must go back to 0 together with the releases, since the next round calls load()
    // on the same instance.
    EXPECT_EQ(office.IDOCUMENT, 0);
    EXPECT_EQ(office.IDBCONTEXT, 0);
    EXPECT_EQ(office.IDESKTOP, 0);
    EXPECT_EQ(office.ISERVICEMANAGER, 0);
  }
  // KILL(1) passes on the terminate call's failure.
  s->answer("terminate", Answer::fail());
  load();
  EXPECT_EQ(office.KILL(1), -1);
  EXPECT_EQ(office.KILL(1), 0);  // nothing left to end
  // An office that ends before its answer reaches us did what was asked.
  s->answer("terminate", Answer::fail(vantodoc::hr::ServerUnavailable));
  load();
  EXPECT_EQ(office.KILL(1), 0);
}

TEST_F(FakeOffice, MethodsWithoutADocumentAnswerWithoutCallingTheOffice) {
  ScratchFolder folder("vantodoc-fake");
  struct Case {
    const char* method;
    // The methods return different integer types, among them status codes and a handle; returning
    // int lets one table hold them all.
    std::function<int(TestInstance&)> call;
    int expected;
  };
  // The arguments are usable ones, so the refusal can come only from the missing document. The
  // font and page number entries even pass the live desktop as their object. GETPAGESTYLE returns
  // a handle, hence 0 and not -2.
  const Case cases[] = {
      {"CLOSEDOCUMENT", [](TestInstance& o) { return o.CLOSEDOCUMENT(); }, -2},
      {"SAVE", [](TestInstance& o) { return o.SAVE(); }, -2},
      {"SAVEAS", [](TestInstance& o) { return o.SAVEAS("/tmp/x.doc", "MS Word 97"); }, -2},
      {"StoreToFile", [](TestInstance& o) { return o.StoreToFile("/tmp/x.odt", 1); }, -2},
      {"SETPAGEMARGINS", [](TestInstance& o) { return o.SETPAGEMARGINS(0, 0, 0, 0); }, -2},
      {"SETPAGEPROPS", [](TestInstance& o) { return o.SETPAGEPROPS(1); }, -2},
      {"SETSCREENUPDATING", [](TestInstance& o) { return o.SETSCREENUPDATING(0); }, -2},
      {"EXECUTEDISPATCH", [](TestInstance& o) { return o.EXECUTEDISPATCH(".uno:SelectAll"); }, -2},
      {"COPYTEXT", [](TestInstance& o) { return o.COPYTEXT(); }, -2},
      {"PASTETEXT", [](TestInstance& o) { return o.PASTETEXT(); }, -2},
      {"PRINTDOCUMENT", [](TestInstance& o) { return o.PRINTDOCUMENT(1); }, -2},
      {"INSERTDATASOURCE",
       [](TestInstance& o) { return o.INSERTDATASOURCE("a", "/db", "dbase", "/db/a", "a"); }, -2},
      {"GETPAGESTYLE", [](TestInstance& o) { return o.GETPAGESTYLE(); }, 0},
      {"SetFontStyleProps", [](TestInstance& o) { return o.SetFontStyleProps(o.IDESKTOP, 150, 1, 1, 0); },
       -2},
      {"SetFontNameProps", [](TestInstance& o) { return o.SetFontNameProps(o.IDESKTOP, "Arial", 12); }, -2},
      {"AddPageNumberField", [](TestInstance& o) { return o.AddPageNumberField(o.IDESKTOP); }, -2},
  };
  init();
  // No document, then a document handle that is no live object (released
  // elsewhere, or a number never handed out): the same answer, no crash.
  for (int32_t stale : {0, 4711}) {
    for (const auto& c : cases) {
      office.IDOCUMENT = office.LPDOCUMENT = stale;
      s->log.clear();
      EXPECT_EQ(c.call(office), c.expected) << c.method << " with document " << stale;
      EXPECT_TRUE(s->calls().empty()) << c.method << ": " << (s->calls().empty() ? "" : s->calls()[0]);
    }
  }
  // Back to the state init() left: no document was opened in this test, so 0 is the true value.
  office.IDOCUMENT = office.LPDOCUMENT = 0;
}

TEST_F(FakeOffice, LoadSendsQueuedParametersFirstAndEmptiesTheQueue) {
  init();
  office.SETPARAM("ReadOnly", ANY(1), VT_BOOL);
  s->log.clear();
  // Here 2 opens the given URL, while 1, used further down, makes a new document whose kind is the
  // second argument. The third is the Hidden flag, sent as BOOL -1 for 1. Queued parameters come
  // first, then FilterName, then Hidden.
  ASSERT_EQ(office.LoadComponent(2, 0, 1, "file:///srv/a.odt", "writer8"), 0);
  EXPECT_EQ(office.IDOCUMENT, named("doc"));
  EXPECT_EQ(office.LPDOCUMENT, office.IDOCUMENT);
  EXPECT_EQ(office.ICONTROLLER, named("ctrl"));
  // calls() holds the puts, gets and calls but leaves out the releases, which stay in the log.
  auto calls = s->calls();
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "put PropertyValue1.Name = BSTR ReadOnly", "put PropertyValue1.Value = BOOL -1",
                       "put PropertyValue2.Name = BSTR FilterName", "put PropertyValue2.Value = BSTR writer8",
                       "put PropertyValue3.Name = BSTR Hidden", "put PropertyValue3.Value = BOOL -1",
                       "call desktop.LoadComponentFromURL(BSTR file:///srv/a.odt, BSTR _blank, I2 0, "
                       "ARRAY[DISPATCH PropertyValue1, DISPATCH PropertyValue2, DISPATCH PropertyValue3])",
                       "call doc.getCurrentController()"}));
  // The queue object survives the load and only its entries go, so later SETPARAM calls start from
  // an empty list.
  ASSERT_NE(office.PQ, nullptr);
  EXPECT_TRUE(office.PQ->empty());

  // A new document ignores the URL; no filter sends Hidden alone.
  s->log.clear();
  // A filter name of one blank counts as none. Kind 1 gives private:factory/scalc, and the struct
  // is number 4 because the count runs on from the three structs of the first load.
  ASSERT_EQ(office.LoadComponent(1, 1, 0, "file:///ignored.ods", " "), 0);
  EXPECT_TRUE(
      s->logged("call desktop.LoadComponentFromURL(BSTR private:factory/scalc, BSTR _blank, I2 0, "
                "ARRAY[DISPATCH PropertyValue4])"));
  EXPECT_TRUE(s->logged("put PropertyValue4.Value = BOOL 0"));

  // A load answered with no document did not load.
  s->answer("LoadComponentFromURL", Answer::nothing());
  s->used.clear();
  // Replaces the whole answer list, so the document scripted in SetUp cannot be returned. An empty
  // answer and a failed call both come back as -1.
  s->script["loadcomponentfromurl"] = {Answer::nothing()};
  EXPECT_EQ(office.LoadComponent(2, 1, 1, "", ""), -1);
  s->script["loadcomponentfromurl"] = {Answer::fail()};
  EXPECT_EQ(office.LoadComponent(2, 1, 1, "", ""), -1);
  EXPECT_TRUE(office.PQ->empty());
}

TEST_F(FakeOffice, PrintSendsTheQueueAndWait) {
  load();
  // The type word given here travels with the value: VT_I2 arrives as "I2 2". Wait is added after
  // the queued entries and takes its value from the argument of PRINTDOCUMENT.
  office.SETPARAM("CopyCount", ANY(2), VT_I2);
  s->log.clear();
  EXPECT_EQ(office.PRINTDOCUMENT(1), 0);
  EXPECT_EQ(s->calls(), (std::vector<std::string>{
                            "put PropertyValue1.Name = BSTR CopyCount", "put PropertyValue1.Value = I2 2",
                            "put PropertyValue2.Name = BSTR Wait", "put PropertyValue2.Value = BOOL -1",
                            "call doc.print(ARRAY[DISPATCH PropertyValue1, DISPATCH PropertyValue2])"}));
  EXPECT_TRUE(office.PQ->empty());
  s->answer("print", Answer::fail());
  office.SETPARAM("FileName", ANY("/tmp/x.ps"), VT_BSTR);
  EXPECT_EQ(office.PRINTDOCUMENT(0), -1);
  EXPECT_TRUE(office.PQ->empty());  // emptied also when the call failed
}

TEST_F(FakeOffice, DispatchSendsTheQueueOnlyWhenItHoldsEntries) {
  load();
  s->answer("createInstance(com.sun.star.frame.DispatchHelper)", Answer::object("helper"));
  s->answer("getFrame", Answer::object("frame"));
  // COPYTEXT goes through the same dispatch call as EXECUTEDISPATCH, with a fixed command. With
  // nothing queued the last argument is EMPTY, not an array of length 0.
  EXPECT_EQ(office.COPYTEXT(), 0);
  EXPECT_TRUE(s->logged("call helper.executeDispatch(DISPATCH frame, BSTR .uno:Copy, BSTR , I2 0, EMPTY)"));

  s->log.clear();
  office.SETPARAM("Text", ANY("Итог"), VT_BSTR);
  EXPECT_EQ(office.EXECUTEDISPATCH(".uno:InsertText"), 0);
  EXPECT_TRUE(
      s->logged("call helper.executeDispatch(DISPATCH frame, BSTR .uno:InsertText, BSTR , I2 0, "
                "ARRAY[DISPATCH PropertyValue1])"));
  EXPECT_TRUE(office.PQ->empty());

  s->answer("executeDispatch", Answer::fail());
  // PASTETEXT takes the queue as well, so the entry is used up although the dispatch fails and
  // cannot leak into a later call.
  office.SETPARAM("Text", ANY("x"), VT_BSTR);
  EXPECT_EQ(office.PASTETEXT(), -1);
  EXPECT_TRUE(office.PQ->empty());
}

TEST_F(FakeOffice, DataSourceRegistrationReplacesAnEarlierOne) {
  load();
  s->answer("createInstance(com.sun.star.sdb.DatabaseContext)", Answer::object("dbctx"));
  s->answer("dbctx.createInstance", Answer::object("source"));
  s->answer("hasByName", Answer::of(Variant::boolean(true)));
  s->answer("DatabaseDocument", Answer::object("odb"));
  office.SETPARAM("Extension", ANY("csv"), VT_BSTR);
  s->log.clear();
  // The file path "/srv/my db/goods" gains ".odb" and becomes a file URL with the blank as %20,
  // while the folder in the sdbc URL keeps its blank. The database document is stored before the
  // source is registered; the settings are put afterwards, which is why a second store() follows
  // before the close.
  EXPECT_EQ(office.INSERTDATASOURCE("Товары", "/srv/my db", "flat", "/srv/my db/goods", "goods"), 0);
  EXPECT_EQ(
      s->calls(),
      (std::vector<std::string>{
          "call sm.createInstance(BSTR com.sun.star.sdb.DatabaseContext)", "call dbctx.createInstance()",
          "call dbctx.hasByName(BSTR Товары)", "call dbctx.revokeObject(BSTR Товары)",
          "get source.DatabaseDocument", "call odb.storeAsURL(BSTR file:///srv/my%20db/goods.odb, ARRAY[])",
          "call dbctx.registerObject(BSTR Товары, DISPATCH source)",
          "put source.URL = BSTR sdbc:flat:/srv/my db", "put source.IsPasswordRequired = BOOL 0",
          "put source.TableFilter = ARRAY[BSTR goods]", "put PropertyValue1.Name = BSTR Extension",
          "put PropertyValue1.Value = BSTR csv", "put source.Info = ARRAY[DISPATCH PropertyValue1]",
          "call odb.store()", "call odb.close(BOOL 0)"}));
  EXPECT_TRUE(office.PQ->empty());

  // Without queued parameters no Info; the context is made once.
  s->log.clear();
  s->script["hasbyname"] = {Answer::of(Variant::boolean(false))};
  s->used.clear();
  // "B.ODB" already has the ending, whatever its case, so nothing is appended. With hasByName
  // answering false there is no earlier registration to revoke.
  EXPECT_EQ(office.INSERTDATASOURCE("b", "/srv", "dbase", "/srv/B.ODB", "b"), 0);
  EXPECT_FALSE(s->logged("call sm.createInstance(BSTR com.sun.star.sdb.DatabaseContext)"));
  EXPECT_FALSE(s->logged("call dbctx.revokeObject(BSTR b)"));
  EXPECT_TRUE(s->logged("call odb.storeAsURL(BSTR file:///srv/B.ODB, ARRAY[])"));
  for (auto& l : s->log) EXPECT_EQ(l.find("Info"), std::string::npos) << l;
}

// A database file not written, a name the office refuses or settings not
// stored: the call fails with that call's error in LASTHR, and the database
// document is closed all the same.
TEST_F(FakeOffice, DataSourceNotStoredOrNotRegisteredFails) {
  load();
  s->answer("createInstance(com.sun.star.sdb.DatabaseContext)", Answer::object("dbctx"));
  s->answer("dbctx.createInstance", Answer::object("source"));
  s->answer("hasByName", Answer::of(Variant::boolean(false)));
  s->answer("DatabaseDocument", Answer::object("odb"));
  // `registered` says whether the source got as far as being registered before the failure. The
  // settings are written, and the source kept, just in that case.
  struct Case {
    std::string failing;
    int32_t hresult;
    bool registered;
  };
  for (const Case& c :
       {Case{"odb.storeAsURL", hr::Exception, false}, Case{"dbctx.registerObject", hr::TypeMismatch, false},
        Case{"odb.store", hr::Exception, true}}) {
    SCOPED_TRACE(c.failing);
    s->answer(c.failing, Answer::fail(c.hresult));
    s->log.clear();
    office.SETPARAM("Extension", ANY("csv"), VT_BSTR);
    EXPECT_EQ(office.INSERTDATASOURCE("Товары", "/srv/db", "flat", "/srv/db/goods", "goods"), -1);
    EXPECT_EQ(office.CC->LASTHR, c.hresult);
    // The fake logs a call even when it answers with a failure, so the refused registration is in
    // the log too. It is absent only when storeAsURL failed before it.
    EXPECT_EQ(s->logged("call dbctx.registerObject(BSTR Товары, DISPATCH source)"),
              c.failing != "odb.storeAsURL");
    EXPECT_EQ(s->logged("put source.URL = BSTR sdbc:flat:/srv/db"), c.registered);
    EXPECT_TRUE(s->logged("call odb.close(BOOL 0)"));
    EXPECT_TRUE(s->logged("release odb"));
    // A source that was not registered is released at once. One that was stays held even though
    // the final store failed, since the office already knows it by name.
    EXPECT_EQ(s->logged("release source"), !c.registered);
    EXPECT_TRUE(office.PQ->empty());
    // Removes this failure, so that the next case fails at its own step and not at an earlier one.
    s->script.erase(fake::State::lower(c.failing));
  }
  EXPECT_TRUE(boxes.empty());
}

// A registered data source is held while its office runs: let go, the office
// takes it down while a lookup by its name may be handing it out. Registering
// the name again lets the earlier one go; KILL lets go of the rest.
TEST_F(FakeOffice, RegisteredDataSourceIsHeldUntilKill) {
  load();
  s->answer("createInstance(com.sun.star.sdb.DatabaseContext)", Answer::object("dbctx"));
  // The three answers are handed out in turn, one for each registration, so the log can tell the
  // sources apart. The "dbctx." prefix keeps them away from the service manager's createInstance.
  s->script["dbctx.createinstance"] = {Answer::object("first"), Answer::object("second"),
                                       Answer::object("prices")};
  s->answer("DatabaseDocument", Answer::object("odb"));
  ASSERT_EQ(office.INSERTDATASOURCE("Товары", "/srv", "dbase", "/srv/goods", "goods"), 0);
  EXPECT_FALSE(s->logged("release first"));
  ASSERT_EQ(office.INSERTDATASOURCE("Товары", "/srv", "dbase", "/srv/goods", "goods"), 0);
  EXPECT_TRUE(s->logged("release first"));
  ASSERT_EQ(office.INSERTDATASOURCE("Цены", "/srv", "dbase", "/srv/prices", "prices"), 0);
  for (const char* held : {"release second", "release prices"}) EXPECT_FALSE(s->logged(held)) << held;
  EXPECT_EQ(office.KILL(2), 0);
  for (const char* held : {"release second", "release prices"}) EXPECT_TRUE(s->logged(held)) << held;
}

TEST_F(FakeOffice, SetParamKeepsAnEntryWithAWrongUrlFlag) {
  // The URL flag needs a string value. With a number the call answers -1, yet the entry is queued
  // with the flag switched off, so the return value does not mean that nothing was stored.
  EXPECT_EQ(office.SETPARAM("A", ANY(1), VT_I2, 1), -1);
  ASSERT_EQ(office.PQ->size(), 1u);
  EXPECT_EQ((*office.PQ)[0].CONV2URL, 0);
  EXPECT_EQ(office.SETPARAM("B", ANY("/a b"), VT_BSTR, 1), 0);
  EXPECT_EQ((*office.PQ)[1].CONV2URL, 1);
  // The last argument empties the queue before adding, so A and B are gone and C is the first
  // entry.
  EXPECT_EQ(office.SETPARAM("C", ANY(2), VT_I4, 0, 1), 0);
  ASSERT_EQ(office.PQ->size(), 1u);
  EXPECT_EQ((*office.PQ)[0].PARM, "C");
  // Names are cut to 64 characters: 80 go in, 64 are kept, and the call still succeeds.
  EXPECT_EQ(office.SETPARAM(std::string(80, 'x'), ANY(2), VT_I4), 0);
  EXPECT_EQ((*office.PQ)[1].PARM.size(), 64u);
}

TEST_F(FakeOffice, StructMembersAreSetOnlyWhenAsked) {
  load();
  struct Case {
    std::function<Handle(TestInstance&)> make;
    std::vector<std::string> puts;
  };
  // A size side of 0 is left out, while border widths of 0 are written and only a colour of -1 is
  // left out. Colours have red and blue exchanged on the way: 0x0000FF arrives as 16711680, which
  // is 0xFF0000. The first argument of NewTableBorder is a bit set: 1 | 8 asks for left and
  // bottom, and each side gets a line struct of its own plus its valid flag.
  const Case cases[] = {
      {[](TestInstance& o) { return o.NewSize(0, 0); }, {}},
      {[](TestInstance& o) { return o.NewSize(0, 500); }, {"put Size.Height = I4 500"}},
      // 32-bit sides: wider than 327.67 mm stays right.
      {[](TestInstance& o) { return o.NewSize(42000, 29700); },
       {"put Size.Width = I4 42000", "put Size.Height = I4 29700"}},
      {[](TestInstance& o) { return o.NewLocale(); }, {}},
      {[](TestInstance& o) {
         // The locale stays set on the instance, so the case without a locale has to come before
         // this one in the table.
         o.SETLOCALE("ru", "RU");
         return o.NewLocale();
       },
       {"put Locale.Language = BSTR ru", "put Locale.Country = BSTR RU"}},
      {[](TestInstance& o) {
         // The language is cut to two characters, "russian" to "ru". The omitted country wipes the
         // "RU" of the case before, so no Country is put.
         o.SETLOCALE("russian");
         return o.NewLocale();
       },
       {"put Locale.Language = BSTR ru"}},
      {[](TestInstance& o) { return o.NewBorderLine(-1, 0, 35, 0); },
       {"put BorderLine.InnerLineWidth = I2 0", "put BorderLine.OuterLineWidth = I2 35",
        "put BorderLine.LineDistance = I2 0"}},
      {[](TestInstance& o) { return o.NewBorderLine(0x0000FF, 1, 2, 3); },
       {"put BorderLine.Color = I4 16711680", "put BorderLine.InnerLineWidth = I2 1",
        "put BorderLine.OuterLineWidth = I2 2", "put BorderLine.LineDistance = I2 3"}},
      {[](TestInstance& o) { return o.NewTableBorder(1 | 8, 0, 35, -1, 0); },
       {"put BorderLine.InnerLineWidth = I2 0", "put BorderLine.OuterLineWidth = I2 35",
        "put BorderLine.LineDistance = I2 0", "put TableBorder.LeftLine = DISPATCH BorderLine1",
        "put TableBorder.IsLeftLineValid = BOOL -1", "put BorderLine.InnerLineWidth = I2 0",
        "put BorderLine.OuterLineWidth = I2 35", "put BorderLine.LineDistance = I2 0",
        "put TableBorder.BottomLine = DISPATCH BorderLine2", "put TableBorder.IsBottomLineValid = BOOL -1"}},
  };
  for (const auto& c : cases) {
    s->log.clear();
    // Numbering restarts for each case. The table border case depends on it, since its values name
    // BorderLine1 and BorderLine2.
    s->structCount.clear();
    Handle h = c.make(office);
    EXPECT_NE(h, 0);
    std::vector<std::string> puts;
    for (auto l : s->calls()) {  // struct numbers left out: the order tells them apart
      // Erases digits up to the first dot and stops there: "put BorderLine2.Color = I4 5" becomes
      // "put BorderLine.Color = I4 5". Numbers after the dot, in the values, are kept.
      for (auto pos = l.find_first_of("0123456789."); pos != std::string::npos;) {
        if (l[pos] == '.') break;
        l.erase(pos, 1);
        pos = l.find_first_of("0123456789.");
      }
      puts.push_back(l);
    }
    EXPECT_EQ(puts, c.puts);
    office.Release(h);
  }
  office.SETLOCALE();
  EXPECT_EQ(office.SLOCALE.LANGUAGE, "  ");
  EXPECT_EQ(office.SLOCALE.COUNTRY, "  ");
  // A table border needs a document.
  office.RELEASEDOCUMENT();
  s->log.clear();
  // All six bits are set, so the 0 comes from the missing document and not from an empty request.
  // The log stays empty: the check comes before any struct is made.
  EXPECT_EQ(office.NewTableBorder(63, 0, 35, 0, 0), 0);
  EXPECT_TRUE(s->log.empty());
}

TEST_F(FakeOffice, FontRoutinesSetWhatTheirValuesAskFor) {
  load();
  Handle cursor = named("ctrl");
  // Each value here means "leave as it is": -1 for weight, underline and colour, but 0 for
  // posture. Nothing is sent and the answer is 0.
  EXPECT_EQ(office.SetFontStyleProps(cursor, -1.0, 0, -1, -1), 0);
  EXPECT_TRUE(s->calls().empty());
  EXPECT_EQ(office.SetFontStyleProps(cursor, 150, 2, 1, 0x0000FF), 0);
  EXPECT_EQ(s->calls(),
            (std::vector<std::string>{"put ctrl.CharWeight = R8 150", "put ctrl.CharPosture = I2 2",
                                      "put ctrl.CharUnderline = I2 1", "put ctrl.CharColor = I4 16711680"}));
  s->log.clear();
  s->answer("ctrl.CharHeight", Answer::fail());
  // A font name of blanks is skipped, so the height is the one property put, and its failure
  // becomes the result.
  EXPECT_EQ(office.SetFontNameProps(cursor, "   ", 12), 254);  // the last put made failed
  EXPECT_EQ(s->calls(), std::vector<std::string>{"put ctrl.CharHeight = I2 12"});
  // A cursor of 0 is answered with 0 while a document is open; without a document the same routine
  // gives -2.
  EXPECT_EQ(office.SetFontNameProps(0, "Arial", 12), 0);

  s->answer("createInstance(com.sun.star.sdb.DatabaseContext)", Answer::object("dbctx"));
  s->log.clear();
  EXPECT_EQ(office.GetDatabaseContext(), 0);
  EXPECT_EQ(office.GetDatabaseContext(), 0);
  EXPECT_EQ(s->calls().size(), 1u);  // made once
}

TEST_F(FakeOffice, PageSetUpWritesOnlyWhatIsGiven) {
  load();
  s->answer("StyleFamilies", Answer::object("families"));
  s->answer("families.getByName", Answer::object("styles"));
  s->answer("styles.getByName", Answer::object("style"));
  // Keeps the writes alone, because reaching the style and reading its current values are logged
  // as calls and gets.
  auto puts = [&] {
    std::vector<std::string> r;
    for (auto& l : s->calls())
      if (l.rfind("put ", 0) == 0) r.push_back(l);
    return r;
  };
  // Only the left margin is given, so the other three are not written, not even as 0. The style is
  // reached through StyleFamilies, then the family, then the name Standard.
  EXPECT_EQ(office.SETPAGEMARGINS(500), 0);
  EXPECT_EQ(puts(), std::vector<std::string>{"put style.LeftMargin = I4 500"});
  EXPECT_TRUE(s->logged("release style"));
  EXPECT_TRUE(s->logged("call styles.getByName(BSTR Standard)"));

  struct Case {
    Omit<uint8_t> landscape;
    bool isLandscape;
    int16_t result;
    std::vector<std::string> puts;
  };
  // The sizes are swapped only when the flag asked for differs from the one read: 1 against false
  // turns 21000 by 29700 into 29700 by 21000. An equal or omitted flag writes nothing.
  const Case cases[] = {
      {1,
       false,
       0,
       {"put style.IsLandscape = BOOL -1", "put style.Width = I4 29700", "put style.Height = I4 21000"}},
      {1, true, 0, {}},
      {{}, false, 0, {}},
      {0, false, 0, {}},
      {2,
       true,
       0,  // never equal to what is read: always written and swapped
       {"put style.IsLandscape = BOOL -1", "put style.Width = I4 29700", "put style.Height = I4 21000"}},
  };
  for (const auto& c : cases) {
    // The size read is the same in every case, also where IsLandscape reads true, so the expected
    // numbers depend on the flag alone.
    s->script["style.islandscape"] = {Answer::of(Variant::boolean(c.isLandscape))};
    s->script["style.width"] = {Answer::of(Variant::i4(21000))};
    s->script["style.height"] = {Answer::of(Variant::i4(29700))};
    s->used.clear();
    s->log.clear();
    EXPECT_EQ(office.SETPAGEPROPS(c.landscape), c.result);
    EXPECT_EQ(puts(), c.puts);
    if (c.landscape) {
      EXPECT_TRUE(s->logged("release style"));
    }
  }
  s->script["style.islandscape"] = {Answer::fail()};
  s->log.clear();
  // If the orientation cannot be read, the read's failure code is returned, and the style is still
  // released.
  EXPECT_EQ(office.SETPAGEPROPS(1), 254);
  EXPECT_TRUE(s->logged("release style"));
  s->script["styles.getbyname"] = {Answer::fail()};
  EXPECT_EQ(office.SETPAGEMARGINS(0, 0, 0, 0), 0);  // no style: nothing written
}

TEST_F(FakeOffice, ScreenUpdatingLocksAndUnlocks) {
  load();
  EXPECT_EQ(office.SETSCREENUPDATING(0), 0);
  EXPECT_EQ(office.SETSCREENUPDATING(1), 0);
  // Unlocking mirrors locking: the action lock is taken first and given back last.
  EXPECT_EQ(s->calls(),
            (std::vector<std::string>{"call doc.addActionLock()", "call doc.LockControllers()",
                                      "call doc.UnlockControllers()", "call doc.removeActionLock()"}));
  s->answer("addActionLock", Answer::fail());
  s->log.clear();
  EXPECT_EQ(office.SETSCREENUPDATING(0), -1);
  // When the first lock fails, the second is not attempted, so no controller lock is left behind
  // without its action lock.
  EXPECT_EQ(s->calls().size(), 1u);
}

TEST_F(FakeOffice, StoringAndClosing) {
  ScratchFolder folder("vantodoc-fake");
  load();
  // Never stored: no location, so SAVE refuses.
  EXPECT_EQ(office.SAVE(), -1);
  EXPECT_FALSE(s->logged("call doc.store()"));
  // SAVE needs both answers, a location and a document that is not read-only, before it calls
  // store().
  s->answer("hasLocation", Answer::of(Variant::boolean(true)));
  s->answer("isReadOnly", Answer::of(Variant::boolean(false)));
  EXPECT_EQ(office.SAVE(), 0);
  EXPECT_TRUE(s->logged("call doc.store()"));

  s->log.clear();
  std::string existing = (folder.path() / "есть.odt").string();
  // The temporary stream closes at the end of this statement, so the file is on disk before
  // StoreToFile looks for it.
  std::ofstream(existing) << "x";
  // With 0 an existing file is refused before the office is called. With 1 the store goes ahead
  // and carries one parameter whose value is true. The Cyrillic name stays as it is in the URL,
  // while a blank, as in the SAVEAS below, becomes %20.
  EXPECT_EQ(office.StoreToFile(existing, 0), -1);
  EXPECT_TRUE(s->calls().empty());
  EXPECT_EQ(office.StoreToFile(existing, 1), 0);
  EXPECT_TRUE(s->logged("call doc.storeAsURL(BSTR file://" + folder.path().string() +
                        "/есть.odt, "
                        "ARRAY[DISPATCH PropertyValue1])"));
  EXPECT_TRUE(s->logged("put PropertyValue1.Value = BOOL -1"));

  // SAVEAS goes through storeToURL and StoreToFile through storeAsURL, so the two are not
  // interchangeable. The filter is struct number 2 because the count was not reset.
  EXPECT_EQ(office.SAVEAS(folder.path().string() + "/a b.doc", "MS Word 97"), 0);
  EXPECT_TRUE(s->logged("put PropertyValue2.Value = BSTR MS Word 97"));
  EXPECT_TRUE(s->logged("call doc.storeToURL(BSTR file://" + folder.path().string() +
                        "/a%20b.doc, ARRAY[DISPATCH PropertyValue2])"));

  // Closing also clears the document and controller handles, so the second close below finds no
  // document and answers -2.
  EXPECT_EQ(office.CLOSEDOCUMENT(), 0);
  EXPECT_TRUE(s->logged("call doc.close(BOOL -1)"));
  EXPECT_EQ(office.IDOCUMENT, 0);
  EXPECT_EQ(office.ICONTROLLER, 0);
  EXPECT_EQ(office.CLOSEDOCUMENT(), -2);
}
