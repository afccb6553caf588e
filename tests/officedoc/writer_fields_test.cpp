// The Writer class's header and footer texts, fields, database fields, mail
// merge and search on the recording fake.

#include <gtest/gtest.h>

#include <functional>

#include "officedoc/values.h"
#include "tests/officedoc/fake_writer.h"

using namespace vantodoc;
using fake::Answer;

namespace {

using Calls = std::vector<std::string>;

// Fixture that gives every field service a scripted object under its own name. A logged line such
// as "put pagenumber.SubType" therefore shows which object the writer touched, and the tests
// compare those lines in order.
class FakeFields : public FakeWriter {
 protected:
  void SetUp() override {
    FakeWriter::SetUp();
    // An answer can be keyed by the member alone, by object and member, or with its argument in
    // brackets. This one is bound to the object "text", so a header's or footer's getEnd can be
    // given a different range.
    s->answer("text.getEnd", Answer::object("textend"));
    s->answer("createInstance(com.sun.star.text.TextField.User)", Answer::object("userfield"));
    s->answer("createInstance(com.sun.star.text.FieldMaster.User)", Answer::object("master"));
    s->answer("createInstance(com.sun.star.text.TextField.PageNumber)", Answer::object("pagenumber"));
    s->answer("createInstance(com.sun.star.text.TextField.PageCount)", Answer::object("pagecount"));
    s->answer("createInstance(com.sun.star.text.TextField.DateTime)", Answer::object("datetime"));
    s->answer("getTextFieldMasters", Answer::object("masters"));
    s->answer("getTextFields", Answer::object("fields"));
  }
};

}  // namespace

// The first argument picks the content: 0 a text, 1 a page number, 2 a page count, 3 a control
// character whose code is read from the string ("0" becomes I2 0). An unknown kind such as 7
// inserts nothing and still returns 0.
TEST_F(FakeFields, HeaderAndFooterContentKinds) {
  open();
  pageStyle();
  s->answer("HeaderText", Answer::object("headertext"));
  s->answer("FooterText", Answer::object("footertext"));
  // Keyed without an owner, so header and footer both hand out "hfcursor". The owner is still
  // visible in the logged createTextCursor call.
  s->answer("createTextCursor", Answer::object("hfcursor"));
  s->answer("headertext.getEnd", Answer::object("headerend"));
  s->answer("footertext.getEnd", Answer::object("footerend"));
  struct Case {
    // Wrapped in a function so that the call runs inside the loop, after the log was cleared, and
    // not while the table is built.
    std::function<int16_t()> call;
    Calls calls;  // after the page style is found
  };
  // Text is inserted at the cursor, but the two fields go to a fresh getEnd() range of the header
  // or footer. The trailing blank of "Страница " does not appear in the logged argument.
  const Case cases[] = {
      {[&] { return writer.WRITEPAGEHEADER(0, "Страница "); },
       {"get style.HeaderText", "call headertext.createTextCursor()", "call hfcursor.gotoEnd(BOOL 0)",
        "call headertext.insertString(DISPATCH hfcursor, BSTR Страница, BOOL 0)"}},
      {[&] { return writer.WRITEPAGEHEADER(1); },
       {"get style.HeaderText", "call headertext.createTextCursor()", "call hfcursor.gotoEnd(BOOL 0)",
        "call doc.createInstance(BSTR com.sun.star.text.TextField.PageNumber)",
        "put pagenumber.NumberingType = I2 7", "put pagenumber.SubType = I2 1", "call headertext.getEnd()",
        "call headertext.insertTextContent(DISPATCH headerend, DISPATCH pagenumber, BOOL 0)"}},
      {[&] { return writer.WRITEPAGEFOOTER(2); },
       {"get style.FooterText", "call footertext.createTextCursor()", "call hfcursor.gotoEnd(BOOL 0)",
        "call doc.createInstance(BSTR com.sun.star.text.TextField.PageCount)",
        "put pagecount.NumberingType = I2 7", "call footertext.getEnd()",
        "call footertext.insertTextContent(DISPATCH footerend, DISPATCH pagecount, BOOL 0)"}},
      {[&] { return writer.WRITEPAGEFOOTER(3, "0"); },
       {"get style.FooterText", "call footertext.createTextCursor()", "call hfcursor.gotoEnd(BOOL 0)",
        "call footertext.insertControlCharacter(DISPATCH footertext, I2 0, BOOL 0)"}},
      {[&] { return writer.WRITEPAGEHEADER(7, "ничего"); },
       {"get style.HeaderText", "call headertext.createTextCursor()", "call hfcursor.gotoEnd(BOOL 0)"}},
  };
  for (const auto& c : cases) {
    clear();
    EXPECT_EQ(c.call(), 0);
    // callsFrom returns the log from the first line with that prefix onwards, which leaves out the
    // page style lookup that comes before it.
    EXPECT_EQ(callsFrom("get style."), c.calls);
    // The style and the cursor must be given back for each kind, including kind 7, which inserts
    // nothing.
    EXPECT_TRUE(s->logged("release style"));
    EXPECT_TRUE(s->logged("release hfcursor"));
  }
  // A header switched off has no text to write into.
  s->script["headertext"] = {Answer::nothing()};
  // Keys written straight into the script are in lower case. The record of used answers is reset
  // with each such change so that the new list is taken from its start.
  s->used.clear();
  EXPECT_EQ(writer.WRITEPAGEHEADER(0, "x"), -1);
  // A page style the document does not know.
  s->script["styles.getbyname"] = {Answer::fail()};
  s->used.clear();
  // The call just above has already logged a read of style.HeaderText. Without this clear the
  // check for an empty "get style." list below would fail.
  clear();
  EXPECT_EQ(writer.WRITEPAGEHEADER(0, "x"), -1);
  EXPECT_EQ(writer.WRITEPAGEFOOTER(1), -1);
  EXPECT_TRUE(callsFrom("get style.").empty());
}

// A user field shows the content of its master, so fields of one name must hang on one master. The
// writer asks hasByName with the full name, "com.sun.star.text.FieldMaster.User." plus "Total",
// and then either creates a master or fetches the one there.
TEST_F(FakeFields, UserFieldsOfOneNameShareTheirMaster) {
  open();
  s->answer("masters.hasByName", Answer::of(Variant::boolean(false)));
  // The order matters: the master gets its name and content, the field is attached to it, and only
  // then is the field inserted, since a dependent field needs its master before it enters the
  // text. The number 100 is passed on as the string "100".
  EXPECT_EQ(writer.INSERTUSERFIELD("Total", ANY(100)), 0);
  EXPECT_EQ(s->calls(), (Calls{"call doc.createInstance(BSTR com.sun.star.text.TextField.User)",
                               "call doc.getTextFieldMasters()",
                               "call masters.hasByName(BSTR com.sun.star.text.FieldMaster.User.Total)",
                               "call doc.createInstance(BSTR com.sun.star.text.FieldMaster.User)",
                               "put master.Name = BSTR Total", "put master.Content = BSTR 100",
                               "call userfield.attachTextFieldMaster(DISPATCH master)", "call text.getEnd()",
                               "call text.insertTextContent(DISPATCH textend, DISPATCH userfield, BOOL 0)"}));
  // The second field of that name joins the master the document has.
  s->script["masters.hasbyname"] = {Answer::of(Variant::boolean(true))};
  s->used.clear();
  // A name other than "master", so the log proves that the existing master was used and no second
  // one created.
  s->answer("masters.getByName", Answer::object("known"));
  clear();
  // Inserting again also overwrites the shared content: after this call the master holds "2.5" in
  // place of "100", which changes what the first field shows too.
  EXPECT_EQ(writer.INSERTUSERFIELD("Total", ANY(2.5)), 0);
  EXPECT_EQ(s->calls(), (Calls{"call doc.createInstance(BSTR com.sun.star.text.TextField.User)",
                               "call doc.getTextFieldMasters()",
                               "call masters.hasByName(BSTR com.sun.star.text.FieldMaster.User.Total)",
                               "call masters.getByName(BSTR com.sun.star.text.FieldMaster.User.Total)",
                               "put known.Content = BSTR 2.5",
                               "call userfield.attachTextFieldMaster(DISPATCH known)", "call text.getEnd()",
                               "call text.insertTextContent(DISPATCH textend, DISPATCH userfield, BOOL 0)"}));

  clear();
  // Changing a value touches no single field. The new content goes to the master, and
  // fields.refresh() then brings the fields in the text up to date.
  EXPECT_EQ(writer.CHANGEUSERFIELD("Total", ANY(250)), 0);
  EXPECT_EQ(s->calls(), (Calls{"call doc.getTextFieldMasters()", "call doc.getTextFields()",
                               "call masters.getByName(BSTR com.sun.star.text.FieldMaster.User.Total)",
                               "put known.Content = BSTR 250", "call fields.refresh()"}));
  // The key with the argument wins over the plain "masters.getByName" answer scripted earlier, so
  // only this one name fails.
  s->answer("masters.getByName(com.sun.star.text.FieldMaster.User.Нет)", Answer::fail());
  clear();
  EXPECT_EQ(writer.CHANGEUSERFIELD("Нет", ANY(1)), -1);
  EXPECT_TRUE(callsFrom("put ").empty()) << "no content without a master";
}

TEST_F(FakeFields, PageDateAndDatabaseFields) {
  open();
  // Passed as a handle below, this object stands for a target text of the caller's choice. Without
  // a handle the field goes to the end of the document's own text.
  Handle header = s->add("headertext");
  s->answer("headertext.getEnd", Answer::object("headerend"));
  EXPECT_EQ(writer.INSERTPAGENUMBERFIELD(), 0);
  EXPECT_EQ(writer.INSERTPAGENUMBERFIELD(header), 0);
  EXPECT_EQ(writer.INSERTPAGECOUNTFIELD(), 0);
  EXPECT_EQ(writer.INSERTDATETIMEFIELD(1, 1), 0);
  EXPECT_EQ(writer.INSERTDATETIMEFIELD(0, 0), 0);
  Calls inserts, puts;
  // Only inserts and property writes are kept, in two lists, so the test fixes the order within
  // each list but not how the two interleave.
  for (auto& l : s->calls()) {
    if (l.find("insertTextContent") != std::string::npos) inserts.push_back(l);
    if (l.rfind("put ", 0) == 0) puts.push_back(l);
  }
  EXPECT_EQ(inserts,
            (Calls{"call text.insertTextContent(DISPATCH textend, DISPATCH pagenumber, BOOL 0)",
                   "call headertext.insertTextContent(DISPATCH headerend, DISPATCH pagenumber, BOOL 0)",
                   "call text.insertTextContent(DISPATCH textend, DISPATCH pagecount, BOOL 0)",
                   "call text.insertTextContent(DISPATCH textend, DISPATCH datetime, BOOL 0)",
                   "call text.insertTextContent(DISPATCH textend, DISPATCH datetime, BOOL 0)"}));
  // A page number takes two properties, a page count only NumberingType. The flags of the date
  // field arrive as BOOL, where true is logged as -1: arguments 1, 1 give -1 twice and 0, 0 give 0
  // twice.
  EXPECT_EQ(puts, (Calls{"put pagenumber.NumberingType = I2 7", "put pagenumber.SubType = I2 1",
                         "put pagenumber.NumberingType = I2 7", "put pagenumber.SubType = I2 1",
                         "put pagecount.NumberingType = I2 7", "put datetime.IsDate = BOOL -1",
                         "put datetime.IsFixed = BOOL -1", "put datetime.IsDate = BOOL 0",
                         "put datetime.IsFixed = BOOL 0"}));

  s->answer("createInstance(com.sun.star.text.TextField.Database)", Answer::object("dbfield"));
  s->answer("createInstance(com.sun.star.text.FieldMaster.Database)", Answer::object("dbmaster"));
  clear();
  // Unlike the fields above, a database field is inserted at the text cursor and not at getEnd().
  // Source, table and column are set on the master before the field is attached to it. The last
  // argument, 9, leaves no trace in the calls.
  EXPECT_EQ(writer.INSERTDBFIELD("Товары", "goods", "name", 9), 0);
  EXPECT_EQ(s->calls(),
            (Calls{"call doc.createInstance(BSTR com.sun.star.text.TextField.Database)",
                   "call doc.createInstance(BSTR com.sun.star.text.FieldMaster.Database)",
                   "put dbmaster.DataBaseName = BSTR Товары", "put dbmaster.DataTableName = BSTR goods",
                   "put dbmaster.DataColumnName = BSTR name",
                   "call dbfield.attachTextFieldMaster(DISPATCH dbmaster)",
                   "call text.insertTextContent(DISPATCH cursor, DISPATCH dbfield, BOOL 0)"}));
  // The field is created before its master, so when the master fails the writer already holds a
  // field and must release it before returning -1.
  s->script["createinstance(com.sun.star.text.fieldmaster.database)"] = {Answer::fail()};
  s->used.clear();
  EXPECT_EQ(writer.INSERTDBFIELD("Товары", "goods", "name", 0), -1);
  EXPECT_TRUE(s->logged("release dbfield"));
}

// SETPARAM collects properties in the writer's queue PQ. MAILMERGE sets its own properties on the
// job first, then the queued ones in the order they were added, and then executes the job.
TEST_F(FakeFields, MailMergeTakesTheQueueWithItsUrlFlag) {
  open();
  s->answer("sm.createInstance(com.sun.star.sdb.DatabaseContext)", Answer::object("context"));
  s->answer("context.hasByName(Товары)", Answer::of(Variant::boolean(true)));
  s->answer("context.getByName(Товары)", Answer::object("source"));
  s->answer("source.getConnection", Answer::object("connection"));
  s->answer("sm.createInstance(com.sun.star.text.MailMerge)", Answer::object("job"));
  // The last argument, 1, asks for conversion to a file URL, so the blank in "Out Dir" becomes
  // %20. FileNamePrefix below is queued without it and reaches the job unchanged.
  writer.SETPARAM("OutputURL", ANY("/tmp/Out Dir/letters"), VT_BSTR, 1);
  // Queued entries are written after the job's own properties, so this Command replaces the table
  // name "goods" set just before.
  writer.SETPARAM("Command", ANY("SELECT * FROM goods"), VT_BSTR);
  writer.SETPARAM("FileNamePrefix", ANY("/tmp/not a url"), VT_BSTR);
  clear();
  EXPECT_EQ(writer.MAILMERGE("Товары", "goods", 2, 0), 0);
  Calls job;
  for (auto& l : s->calls())
    if (l.rfind("put job.", 0) == 0 || l.rfind("call job.", 0) == 0) job.push_back(l);
  // Ten lines: five own properties, the letter's DocumentURL, three queued properties and execute.
  // The count is asserted because the next steps index and erase entry 5.
  ASSERT_EQ(job.size(), 10u);
  // The letter's file name is generated, so it is checked by its parts and taken out before the
  // exact comparison.
  std::string letter = job[5];
  EXPECT_EQ(letter.rfind("put job.DocumentURL = BSTR file:///", 0), 0u) << letter;
  EXPECT_NE(letter.find("vantodoc-merge-"), std::string::npos) << letter;
  job.erase(job.begin() + 5);
  EXPECT_EQ(job,
            (Calls{"put job.ActiveConnection = DISPATCH connection", "put job.DataSourceName = BSTR Товары",
                   "put job.CommandType = I4 0", "put job.Command = BSTR goods", "put job.OutputType = I2 2",
                   "put job.OutputURL = BSTR file:///tmp/Out%20Dir/letters",
                   "put job.Command = BSTR SELECT * FROM goods",
                   "put job.FileNamePrefix = BSTR /tmp/not a url", "call job.execute(ARRAY[])"}));
  EXPECT_EQ(callsFrom("call source.getConnection").front(), "call source.getConnection(BSTR , BSTR )");
  // The form letter is the open document, stored as a copy before the job runs.
  auto store = callsFrom("call doc.storeToURL");
  ASSERT_FALSE(store.empty());
  // Cutting the store call at ", ARRAY" drops its argument list. What remains must carry the same
  // URL as the job's DocumentURL, which ties the stored copy to the letter being merged.
  EXPECT_EQ(store.front().substr(0, store.front().find(", ARRAY")),
            "call doc.storeToURL(" + letter.substr(letter.find("BSTR ")));
  // The queue is spent by each merge, or its properties would leak into the next one.
  EXPECT_TRUE(writer.PQ->empty());
  for (const char* h : {"release job", "release connection", "release source"})
    EXPECT_TRUE(s->logged(h)) << h;

  // A source the context does not know: -1, nothing merged, the queue emptied.
  writer.SETPARAM("OutputURL", ANY("/tmp"), VT_BSTR, 1);
  clear();
  EXPECT_EQ(writer.MAILMERGE("Нет такого", "goods", 2, 0), -1);
  EXPECT_TRUE(callsFrom("call sm.createInstance(BSTR com.sun.star.text.MailMerge)").empty());
  EXPECT_TRUE(writer.PQ->empty());
  // A source without a connection: its result, the queue emptied too.
  s->script["source.getconnection"] = {Answer::fail()};
  s->used.clear();
  // Queued again because the failed merge before has emptied the queue; otherwise the check for an
  // empty queue below would prove nothing.
  writer.SETPARAM("OutputURL", ANY("/tmp"), VT_BSTR, 1);
  clear();
  EXPECT_EQ(writer.MAILMERGE("Товары", "goods", 2, 0), -1);
  EXPECT_TRUE(callsFrom("call sm.createInstance(BSTR com.sun.star.text.MailMerge)").empty());
  EXPECT_TRUE(writer.PQ->empty());
  EXPECT_TRUE(s->logged("release source"));
}

// The search methods return 1 for a hit, 0 for no further hit and -2 when no search is under way.
// The hit itself becomes the text cursor, so the writing methods can work on it directly.
TEST_F(FakeFields, SearchHitsBecomeTheTextCursor) {
  open();
  s->answer("createSearchDescriptor", Answer::object("descriptor"));
  s->script["doc.findfirst"] = {Answer::object("hit1")};
  s->answer("hit1.getEnd", Answer::object("end1"));
  s->answer("hit2.getEnd", Answer::object("end2"));
  // Successive calls take successive answers: the first findNext yields hit2, the second nothing.
  s->script["doc.findnext"] = {Answer::object("hit2"), Answer::nothing()};
  // The three flags after the text are case, whole words and backwards. The last argument, 1, also
  // moves the view to the hit; the backward search below passes 0 and logs no gotoRange.
  EXPECT_EQ(writer.FINDFIRST("{{Имя}}", 1, 0, 0, 1), 1);
  EXPECT_EQ(s->calls(),
            (Calls{"call doc.createSearchDescriptor()", "call descriptor.setSearchString(BSTR {{Имя}})",
                   "put descriptor.SearchCaseSensitive = BOOL -1", "put descriptor.SearchWords = BOOL 0",
                   "put descriptor.SearchBackwards = BOOL 0", "call doc.findFirst(DISPATCH descriptor)",
                   "call view.gotoRange(DISPATCH hit1, BOOL 0)"}));
  EXPECT_TRUE(s->logged("release cursor"));
  // All four fields hold the same handle, so code that uses any of them works on the hit. The
  // cursor held before is released when it is replaced.
  EXPECT_EQ(writer.ITEXTCURSOR, s->named("hit1"));
  EXPECT_EQ(writer.LPTEXTCURSOR, writer.ITEXTCURSOR);
  EXPECT_EQ(writer.LPCURRENTCURSOR, writer.ITEXTCURSOR);
  EXPECT_EQ(writer.LPFOUND, writer.ITEXTCURSOR);
  clear();
  // The first call continues from the end of hit1 and finds hit2, the second continues from the
  // end of hit2 and finds nothing. That miss ends the search, so the third returns -2 without
  // calling the office.
  EXPECT_EQ(writer.FINDNEXT(0), 1);
  EXPECT_EQ(writer.FINDNEXT(0), 0);
  EXPECT_EQ(writer.FINDNEXT(0), -2);
  EXPECT_EQ(s->calls(),
            (Calls{"get descriptor.SearchBackwards", "call hit1.getEnd()",
                   "call doc.findNext(DISPATCH end1, DISPATCH descriptor)", "get descriptor.SearchBackwards",
                   "call hit2.getEnd()", "call doc.findNext(DISPATCH end2, DISPATCH descriptor)"}));
  EXPECT_EQ(writer.ITEXTCURSOR, s->named("hit2")) << "the text cursor stays on the last hit";
  clear();
  // The second argument, 1, is passed as the absorb flag (BOOL -1), which makes insertString
  // replace the range it is given instead of adding text beside it.
  EXPECT_EQ(writer.WRITESTRING("Иванов", 1, 0), 0);  // the placeholder replaced
  EXPECT_EQ(s->calls(), Calls{"call text.insertString(DISPATCH hit2, BSTR Иванов, BOOL -1)"});

  // No hit: 0, the text cursor as it was.
  s->script["doc.findfirst"] = {Answer::nothing()};
  s->used.clear();
  EXPECT_EQ(writer.FINDFIRST("нет", 0, 1, 0, 1), 0);
  EXPECT_EQ(writer.ITEXTCURSOR, s->named("hit2"));
  // A first search without a hit leaves nothing to continue, although the text cursor still stands
  // on an older hit.
  EXPECT_EQ(writer.FINDNEXT(0), -2);

  // Backwards: from the end of the text, then on from the start of each hit
  // (from its end the same hit would come again, without end).
  s->answer("back1.getStart", Answer::object("start1"));
  s->script["doc.findnext"] = {Answer::object("back1"), Answer::nothing()};
  // FINDNEXT reads the direction back from the descriptor to choose between getStart and getEnd,
  // so the fake has to answer true here.
  s->answer("backdescriptor.SearchBackwards", Answer::of(Variant::boolean(true)));
  s->script["createsearchdescriptor"] = {Answer::object("backdescriptor")};
  s->used.clear();
  clear();
  // A backward search does not use findFirst: it calls findNext from the end of the text, and the
  // hit back1 comes from that first call.
  EXPECT_EQ(writer.FINDFIRST("итог", 0, 0, 1, 0), 1);
  EXPECT_EQ(writer.FINDNEXT(0), 0);
  EXPECT_EQ(callsFrom("put backdescriptor.SearchBackwards"),
            (Calls{"put backdescriptor.SearchBackwards = BOOL -1", "call text.getEnd()",
                   "call doc.findNext(DISPATCH textend, DISPATCH backdescriptor)",
                   "get backdescriptor.SearchBackwards", "call back1.getStart()",
                   "call doc.findNext(DISPATCH start1, DISPATCH backdescriptor)"}));
  EXPECT_EQ(writer.ITEXTCURSOR, s->named("back1"));

  s->answer("createReplaceDescriptor", Answer::object("replacer"));
  s->answer("replaceAll", Answer::of(Variant::i4(3)));
  clear();
  // The result is 0 for success, not the 3 replacements that replaceAll reports.
  EXPECT_EQ(writer.REPLACEALL("{{Дата}}", "1 мая", 0, 1, 7), 0);
  EXPECT_EQ(s->calls(),
            (Calls{"call doc.createReplaceDescriptor()", "call replacer.setSearchString(BSTR {{Дата}})",
                   "call replacer.setReplaceString(BSTR 1 мая)", "put replacer.SearchCaseSensitive = BOOL 0",
                   "put replacer.SearchWords = BOOL -1", "call doc.replaceAll(DISPATCH replacer)"}));
  // The writer keeps one descriptor at a time, so storing the replace descriptor releases the one
  // of the last search.
  EXPECT_TRUE(s->logged("release backdescriptor"));
  // No descriptor: nothing was replaced, and that is no success.
  s->script["createreplacedescriptor"] = {Answer::nothing()};
  s->used.clear();
  clear();
  EXPECT_EQ(writer.REPLACEALL("{{Дата}}", "1 мая", 0, 1), -1);
  EXPECT_EQ(s->calls(), Calls{"call doc.createReplaceDescriptor()"});
  EXPECT_EQ(writer.ISEARCHDESCR, s->named("replacer")) << "the last descriptor stays";
  // Holding a replace descriptor does not revive a search: the backward one ended with its miss,
  // so there is still nothing to continue.
  EXPECT_EQ(writer.FINDNEXT(0), -2);
  EXPECT_EQ(writer.ITEXTCURSOR, s->named("back1"));
  // The descriptor and the text cursor outlive the calls that made them and are given back only
  // with the document.
  writer.RELEASEDOCUMENT();
  EXPECT_TRUE(s->logged("release replacer"));
  EXPECT_TRUE(s->logged("release back1"));
}
