// The Writer class on the recording fake: its text and cursors, page style,
// header and footer switches, text at the cursor, cursor moves, table cells
// and pictures, as they reach the office.

#include <gtest/gtest.h>

#include <functional>

#include "officedoc/values.h"
#include "tests/officedoc/fake_writer.h"

using namespace vantodoc;
using fake::Answer;

// JoinLines turns each CR LF pair into LF or a space, depending on the mode. The modes differ
// mainly in what happens at the start of the text and around a run of breaks.
TEST(WriterJoinLines, EachMode) {
  struct Case {
    const char* text;
    uint8_t mode;
    const char* written;
  };
  // Mode 0 keeps each break as LF, even a leading one. Mode 2 does the same but drops a leading
  // break. Mode 1 makes one line: a run of breaks with the blanks around it becomes a single
  // space, and leading breaks and trailing blanks go, so "Итого:  \r\nк оплате  " gives "Итого: к
  // оплате".
  const Case cases[] = {
      {"a\r\nb", 0, "a\nb"},
      {"a\r\nb", 1, "a b"},
      {"a\r\nb", 2, "a\nb"},
      {"a\r\n\r\nb", 0, "a\n\nb"},
      {"a\r\n\r\nb", 1, "a b"},
      {"a\r\n\r\nb", 2, "a\n\nb"},
      {"x y", 0, "x y"},
      {"x y", 1, "x y"},
      {"x y", 2, "x y"},
      {"\r\nx y", 0, "\nx y"},
      {"\r\nx y", 1, "x y"},
      {"\r\nx y", 2, "x y"},
      {"Итого:  \r\nк оплате  ", 1, "Итого: к оплате"},
      {"a\rb\nc", 1, "a\rb\nc"},  // lone CR or LF are no line break
  };
  for (const auto& c : cases) {
    // The text is changed in place, so each case works on its own copy.
    std::string t = c.text;
    JoinLines(t, c.mode);
    EXPECT_EQ(t, c.written) << "mode " << int(c.mode);
    // A pair of characters is replaced by at most one, so the text can shrink but must not grow.
    EXPECT_LE(t.size(), std::string(c.text).size());
  }
}

TEST_F(FakeWriter, NewDocumentAttachesTextAndCursors) {
  ASSERT_EQ(writer.INIT(0), 0);
  s->log.clear();
  ASSERT_EQ(writer.NEWDOCUMENT(1), 0);
  EXPECT_EQ(writer.ITEXT, s->named("text"));
  EXPECT_EQ(writer.ITEXTCURSOR, s->named("cursor"));
  // The text cursor, LPTEXTCURSOR and LPCURRENTCURSOR hold the same handle, not three objects.
  // Methods that act on the current cursor therefore start out at the text cursor until a table
  // cell takes over.
  EXPECT_EQ(writer.LPTEXTCURSOR, writer.ITEXTCURSOR);
  EXPECT_EQ(writer.LPCURRENTCURSOR, writer.ITEXTCURSOR);
  EXPECT_EQ(writer.IVIEWCURSOR, s->named("view"));
  auto calls = s->calls();
  // Compares just the last three calls, since the ones before them belong to loading the document.
  // The text must come first, because its cursor is created from it.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
            (std::vector<std::string>{"call doc.getText()", "call text.createTextCursor()",
                                      "call ctrl.getViewCursor()"}));
}

// Calls each method after INIT but before any document is open. The answer must come from the
// method's own check, with nothing sent to the office.
TEST_F(FakeWriter, MethodsWithoutTheirObjectAnswerWithoutCallingTheOffice) {
  struct Case {
    const char* method;
    std::function<int(TestWriter&)> call;
    int expected;
  };
  // GETPAGESTYLE returns a handle, so its answer for "nothing there" is 0, while the methods that
  // return a result code give -2.
  const Case cases[] = {
      {"SAVE", [](TestWriter& w) { return w.SAVE("/tmp/r1", 1); }, -2},
      {"SETPAGEHEADER", [](TestWriter& w) { return w.SETPAGEHEADER(1, 500, 3); }, -2},
      {"SETPAGEFOOTER", [](TestWriter& w) { return w.SETPAGEFOOTER(1, 500, 3); }, -2},
      {"SETPAGEBREAK", [](TestWriter& w) { return w.SETPAGEBREAK(4); }, -2},
      {"SETVIEWSETTINGS", [](TestWriter& w) { return w.SETVIEWSETTINGS(); }, -2},
      {"GETPAGESTYLE", [](TestWriter& w) { return w.GETPAGESTYLE("Standard"); }, 0},
      {"WRITESTRING", [](TestWriter& w) { return w.WRITESTRING("a", 0, 1); }, -2},
      {"WRITEMULTILINE", [](TestWriter& w) { return w.WRITEMULTILINE("a\r\nb", 1, 0, 1); }, -2},
      {"WRITECONTROLCHAR", [](TestWriter& w) { return w.WRITECONTROLCHAR(0, 0, 0); }, -2},
      {"MOVECURSOR", [](TestWriter& w) { return w.MOVECURSOR(11, 0, 1); }, -2},
      {"COLLAPSECURSOR", [](TestWriter& w) { return w.COLLAPSECURSOR(1, 1); }, -2},
      {"ADJUSTTEXT", [](TestWriter& w) { return w.ADJUSTTEXT(3); }, -2},
      {"SETCHARFONT", [](TestWriter& w) { return w.SETCHARFONT("Arial", 12); }, -2},
      {"WRITETABLE", [](TestWriter& w) { return w.WRITETABLE(1, 1, ANY("x"), 0, 0); }, -2},
      {"ADDGRAPHIC", [](TestWriter& w) { return w.ADDGRAPHIC("/tmp/p.png", 0, 1, 100, 100); }, -2},
      {"SETPAGEMARGINS", [](TestWriter& w) { return w.SETPAGEMARGINS(0, 0, 0, 0); }, -2},
      {"SETPAGEPROPS", [](TestWriter& w) { return w.SETPAGEPROPS(1); }, -2},
  };
  ASSERT_EQ(writer.INIT(0), 0);
  for (const auto& c : cases) {
    s->log.clear();
    EXPECT_EQ(c.call(writer), c.expected) << c.method;
    EXPECT_TRUE(s->calls().empty()) << c.method << ": " << (s->calls().empty() ? "" : s->calls()[0]);
  }
  // A cursor or target handle that is no live object: -2, no call.
  open();
  // 4711 is a handle the fake has not handed out. An explicit target has to be looked up before
  // use, even though the document and its own cursor are now available.
  EXPECT_EQ(writer.MOVECURSOR(11, 0, 0, {}, 4711), -2);
  EXPECT_EQ(writer.WRITECONTROLCHAR(0, 0, 4711), -2);
  EXPECT_TRUE(s->calls().empty());
}

TEST_F(FakeWriter, ReleaseDocumentInTheClassOrder) {
  open();
  // Opening a document does not fill these four fields, so they are set by hand to give every
  // release step something to let go of.
  writer.ITEXTTABLE = s->add("table");
  writer.ITEXTTABLECURSOR = s->add("tablecursor");
  writer.ISEARCHDESCR = s->add("search");
  writer.IGRAPHIC = s->add("graphic");
  writer.RELEASEDOCUMENT();
  // Reads the raw log, as calls() leaves releases out. Objects obtained from the document go
  // before the controller and the document itself. The cursor appears once although three fields
  // hold its handle; releasing it for each field would free it more than once.
  EXPECT_EQ(s->log, (std::vector<std::string>{"release search", "release graphic", "release tablecursor",
                                              "release table", "release cursor", "release text",
                                              "release view", "release ctrl", "release doc"}));
  // The fields that merely share a handle must be cleared too, otherwise LPTEXTCURSOR or
  // LPCURRENTCURSOR would keep pointing at a released cursor.
  for (int32_t f : {writer.ITEXT, writer.ITEXTCURSOR, writer.LPTEXTCURSOR, writer.IVIEWCURSOR,
                    writer.ITEXTTABLE, writer.LPCURRENTCURSOR, writer.ISEARCHDESCR, writer.LPFOUND,
                    writer.ITEXTTABLECURSOR, writer.IDOCUMENT, writer.ICONTROLLER, writer.IGRAPHIC})
    EXPECT_EQ(f, 0);
  s->log.clear();
  writer.RELEASEDOCUMENT();  // no document: nothing changes
  EXPECT_TRUE(s->log.empty());
}

// The first argument picks the cursor method; after it come the flag for extending the selection,
// the flag for moving the view cursor along, the count and an optional cursor to move instead of
// the text cursor.
TEST_F(FakeWriter, MoveCursorKinds) {
  open();
  struct Case {
    int16_t kind;
    std::string call;
  };
  // The count, 3 in each case, matters just for moving left and right; the other kinds shown take
  // only the selection flag. Kinds 0 and 19 lie outside the list and fall back to goRight.
  const Case cases[] = {
      {1, "call cursor.gotoNextWord(BOOL -1)"},    {4, "call cursor.gotoEndOfWord(BOOL -1)"},
      {9, "call cursor.gotoStartOfLine(BOOL -1)"}, {11, "call cursor.gotoNextParagraph(BOOL -1)"},
      {15, "call cursor.gotoStart(BOOL -1)"},      {16, "call cursor.gotoEnd(BOOL -1)"},
      {17, "call cursor.goLeft(I2 3, BOOL -1)"},   {18, "call cursor.goRight(I2 3, BOOL -1)"},
      {0, "call cursor.goRight(I2 3, BOOL -1)"},   {19, "call cursor.goRight(I2 3, BOOL -1)"},
  };
  for (const auto& c : cases) {
    s->log.clear();
    EXPECT_EQ(writer.MOVECURSOR(c.kind, 1, 0, 3), 0);
    EXPECT_EQ(s->calls(), std::vector<std::string>{c.call}) << c.kind;
  }
  s->log.clear();
  EXPECT_EQ(writer.MOVECURSOR(18, 0, 1), 0);  // count omitted: 0; the view cursor follows
  EXPECT_EQ(s->calls(), (std::vector<std::string>{"call cursor.goRight(I2 0, BOOL 0)",
                                                  "call view.gotoRange(DISPATCH cursor, BOOL 0)"}));
  // With a cursor passed in, the move goes to that object, but the view cursor is still sent to
  // the document's text cursor.
  Handle other = s->add("header");
  s->log.clear();
  EXPECT_EQ(writer.MOVECURSOR(15, 1, 1, {}, other), 0);
  EXPECT_EQ(s->calls(), (std::vector<std::string>{"call header.gotoStart(BOOL -1)",
                                                  "call view.gotoRange(DISPATCH cursor, BOOL -1)"}));
}

// Covers text, control characters and formatting at the cursor. In the calls that insert text, the
// selection flag reaches the office as BOOL -1 or 0, and the view cursor moves only when its own
// flag is set.
TEST_F(FakeWriter, TextAtTheCursor) {
  open();
  // Trailing blanks are cut before sending, so "Итого   " arrives as "Итого". The last argument is
  // 0, so no gotoRange follows.
  EXPECT_EQ(writer.WRITESTRING("Итого   ", 1, 0), 0);
  // Mode 1 joins the lines first, so the two breaks reach the office as one space in "a b".
  EXPECT_EQ(writer.WRITEMULTILINE("a\r\n\r\nb", 1, 0, 1), 0);
  EXPECT_EQ(writer.WRITECONTROLCHAR(0, 0, 0), 0);
  Handle header = s->add("header");
  // When a target is given, its handle serves both as the text that is called and as the position
  // inside it.
  EXPECT_EQ(writer.WRITECONTROLCHAR(1, 1, header), 0);
  EXPECT_EQ(s->calls(),
            (std::vector<std::string>{"call text.insertString(DISPATCH cursor, BSTR Итого, BOOL -1)",
                                      "call text.insertString(DISPATCH cursor, BSTR a b, BOOL 0)",
                                      "call view.gotoRange(DISPATCH cursor, BOOL 0)",
                                      "call text.insertControlCharacter(DISPATCH cursor, I2 0, BOOL 0)",
                                      "call header.insertControlCharacter(DISPATCH header, I2 1, BOOL -1)"}));
  s->log.clear();
  // Adjustment 0 means nothing to change: the result is 0 and no property is written.
  EXPECT_EQ(writer.ADJUSTTEXT(0), 0);
  EXPECT_TRUE(s->calls().empty());
  EXPECT_EQ(writer.ADJUSTTEXT(3), 0);
  EXPECT_EQ(writer.SETCHARFONT("Liberation Serif", 14), 0);
  EXPECT_EQ(writer.SETPAGEBREAK(4), 0);
  EXPECT_EQ(s->calls(), (std::vector<std::string>{
                            "put cursor.ParaAdjust = I2 3", "put cursor.CharFontName = BSTR Liberation Serif",
                            "put cursor.CharHeight = I2 14", "put cursor.BreakType = I2 4"}));
  s->log.clear();
  // A cursor with nothing selected needs no collapsing. The method asks, gets true and stops, so
  // the view cursor is left alone even though the view flag is 1.
  s->answer("isCollapsed", Answer::of(Variant::boolean(true)));
  EXPECT_EQ(writer.COLLAPSECURSOR(1, 1), 0);
  EXPECT_EQ(s->calls(), std::vector<std::string>{"call cursor.isCollapsed()"});  // the view stays
  // Replaces the earlier answer and clears used so that the new one is taken from the start. Now a
  // selection exists; with a first argument of 0 it collapses to its end and the view follows.
  s->script["iscollapsed"] = {Answer::of(Variant::boolean(false))};
  s->used.clear();
  s->log.clear();
  EXPECT_EQ(writer.COLLAPSECURSOR(0, 1), 0);
  EXPECT_EQ(s->calls(), (std::vector<std::string>{"call cursor.isCollapsed()", "call cursor.collapseToEnd()",
                                                  "call view.gotoRange(DISPATCH cursor, BOOL 0)"}));
}

TEST_F(FakeWriter, TableCellsByColumnAndRowFromOne) {
  open();
  // A document is open but no table is current, which must give -2 just as having no document
  // does.
  EXPECT_EQ(writer.WRITETABLE(1, 1, ANY("x"), 0, 0), -2);
  writer.ITEXTTABLE = s->add("table");
  s->answer("getCellByPosition", Answer::object("cell"));
  s->answer("cell.getText", Answer::object("celltext"));
  s->answer("celltext.createTextCursor", Answer::object("cellcursor"));
  s->log.clear();
  // The row comes first and the column second, both from 1. Row 2, column 3 becomes
  // getCellByPosition(2, 1), as the office takes the column first and counts from 0. The number is
  // sent as the plain text "1234.5".
  EXPECT_EQ(writer.WRITETABLE(2, 3, ANY(1234.5), 0, 0), 0);
  EXPECT_EQ(s->calls(), (std::vector<std::string>{
                            "call table.getCellByPosition(I4 2, I4 1)", "call cell.getText()",
                            "call celltext.createTextCursor()",
                            "call celltext.insertString(DISPATCH cellcursor, BSTR 1234.5, BOOL 0)"}));
  // The cell's cursor outlives the call, because formatting that follows is meant for this cell.
  // The cell and its text were needed just to reach that cursor and are released at once.
  EXPECT_EQ(writer.LPCURRENTCURSOR, s->named("cellcursor"));
  EXPECT_TRUE(s->logged("release celltext"));
  EXPECT_TRUE(s->logged("release cell"));
  s->log.clear();
  EXPECT_EQ(writer.ADJUSTTEXT(3), 0);  // formats the cell now
  EXPECT_EQ(s->calls(), std::vector<std::string>{"put cellcursor.ParaAdjust = I2 3"});
  // The next cell's cursor takes its place; the old one goes.
  EXPECT_EQ(writer.WRITETABLE(1, 1, ANY("y"), 0, 0), 0);
  EXPECT_TRUE(s->logged("release cellcursor"));
  // A position outside the table yields no object, and the method answers -1.
  s->script["getcellbyposition"] = {Answer::nothing()};
  s->used.clear();
  EXPECT_EQ(writer.WRITETABLE(9, 9, ANY("z"), 0, 0), -1);
}

// Both switches find the page style at the text cursor, turn the part on or off and then set its
// distance and adjustment. The adjustment is written through a cursor of the header or footer
// text, hence the two extra cursors scripted here.
TEST_F(FakeWriter, HeaderAndFooterSwitches) {
  open();
  pageStyle();
  s->answer("HeaderText", Answer::object("headertext"));
  s->answer("FooterText", Answer::object("footertext"));
  s->answer("headertext.createTextCursor", Answer::object("hcursor"));
  s->answer("footertext.createTextCursor", Answer::object("fcursor"));
  // Keeps the property writes alone, as finding the page style logs further calls that do not
  // matter for the cases.
  auto puts = [&] {
    std::vector<std::string> r;
    for (auto& l : s->calls())
      if (l.rfind("put ", 0) == 0) r.push_back(l);
    return r;
  };
  struct Case {
    std::function<int16_t()> call;
    std::vector<std::string> puts;
  };
  // Switching off writes only the switch and ignores the distance and adjustment. When switching
  // on, the distance is sent even if it is 0, while adjustment 0 sends nothing.
  const Case cases[] = {
      {[&] { return writer.SETPAGEHEADER(0, 500, 3); }, {"put style.HeaderIsOn = BOOL 0"}},
      {[&] { return writer.SETPAGEHEADER(1, 500, 0); },
       {"put style.HeaderIsOn = BOOL -1", "put style.HeaderBodyDistance = I4 500"}},
      {[&] { return writer.SETPAGEFOOTER(1, 0, 3); },
       {"put style.FooterIsOn = BOOL -1", "put style.FooterBodyDistance = I4 0",
        "put fcursor.ParaAdjust = I2 3"}},
  };
  for (const auto& c : cases) {
    s->log.clear();
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(puts(), c.puts);
    // The style is fetched anew by each call, so each call has to release it, also on the short
    // path that switches off.
    EXPECT_TRUE(s->logged("release style"));
  }
  // The page style is the one named at the text cursor, the whole name.
  EXPECT_TRUE(
      s->logged("call styles.getByName(BSTR Стиль страницы, длиннее шестидесяти четырёх знаков, целиком)"));
  // When the style cannot be found, GETPAGESTYLE reports it as handle 0 and the two switches turn
  // that into -1.
  s->script["styles.getbyname"] = {Answer::fail()};
  s->used.clear();
  EXPECT_EQ(writer.GETPAGESTYLE("Standard"), 0);
  EXPECT_EQ(writer.SETPAGEHEADER(1, 500, 3), -1);
  EXPECT_EQ(writer.SETPAGEFOOTER(1, 500, 3), -1);
}

// SETPARAM collects properties in the queue, and SETVIEWSETTINGS writes them to the controller's
// view settings and empties it. With an empty queue the settings are fetched but nothing is
// written.
TEST_F(FakeWriter, ViewSettingsTakeTheQueue) {
  open();
  s->answer("getViewSettings", Answer::object("settings"));
  EXPECT_EQ(writer.SETVIEWSETTINGS(), 0);
  EXPECT_EQ(s->calls(), std::vector<std::string>{"call ctrl.getViewSettings()"});
  writer.SETPARAM("ZoomValue", ANY(150), VT_I2);
  writer.SETPARAM("ShowRulers", ANY(0), VT_BOOL, 1);
  s->log.clear();
  EXPECT_EQ(writer.SETVIEWSETTINGS(), 0);
  EXPECT_EQ(s->calls(),
            (std::vector<std::string>{"call ctrl.getViewSettings()", "put settings.ZoomValue = I2 150",
                                      "put settings.ShowRulers = BOOL 0"}));
  // The queue is shared between methods, so entries left behind here would be applied again by the
  // next one that uses it.
  EXPECT_TRUE(writer.PQ->empty());
  s->script["getviewsettings"] = {Answer::nothing()};
  s->used.clear();
  writer.SETPARAM("ZoomValue", ANY(100), VT_I2);
  EXPECT_EQ(writer.SETVIEWSETTINGS(), -1);
  EXPECT_EQ(writer.PQ->size(), 1u);  // kept: no view settings took it
}

// The path is turned into a file URL, and ".odt" is added where it is missing.
TEST_F(FakeWriter, SaveAddsTheExtension) {
  open();
  EXPECT_EQ(writer.SAVE("/tmp/vantodoc-r1", 1), 0);
  EXPECT_TRUE(
      s->logged("call doc.storeAsURL(BSTR file:///tmp/vantodoc-r1.odt, ARRAY[DISPATCH PropertyValue1])"));
  // The check ignores letter case, so a name ending in ".ODT" stays as given and does not become
  // ".ODT.odt". PropertyValue2 is simply the second struct made in this test, as the fake's
  // numbering runs on.
  EXPECT_EQ(writer.SAVE("/tmp/vantodoc-R1.ODT", 1), 0);
  EXPECT_TRUE(
      s->logged("call doc.storeAsURL(BSTR file:///tmp/vantodoc-R1.ODT, ARRAY[DISPATCH PropertyValue2])"));
}

// The picture object is created first, then loaded through the graphic provider, and inserted
// last, once its anchor, picture and size are set.
TEST_F(FakeWriter, PicturesLinkedOrEmbeddedWithTheirSize) {
  open();
  s->answer("doc.createInstance(com.sun.star.text.TextGraphicObject)", Answer::object("graphic"));
  s->answer("sm.createInstance(com.sun.star.graphic.GraphicProvider)", Answer::object("provider"));
  s->answer("queryGraphic", Answer::object("picture"));
  // The third argument chooses between linking, 0, and embedding, 1. Linking adds the LoadAsLink
  // property. With width and height both 0 no size is sent. In the URL the blank becomes %20 while
  // the Cyrillic letters stay.
  EXPECT_EQ(writer.ADDGRAPHIC("/srv/стр 1.png", 0, 0, 0, 0), 0);
  EXPECT_EQ(
      s->calls(),
      (std::vector<std::string>{
          "call doc.createInstance(BSTR com.sun.star.text.TextGraphicObject)",
          "put graphic.AnchorType = I4 0",
          "call sm.createInstance(BSTR com.sun.star.graphic.GraphicProvider)",
          "put PropertyValue1.Name = BSTR URL", "put PropertyValue1.Value = BSTR file:///srv/стр%201.png",
          "put PropertyValue2.Name = BSTR LoadAsLink", "put PropertyValue2.Value = BOOL -1",
          "call provider.queryGraphic(ARRAY[DISPATCH PropertyValue1, DISPATCH PropertyValue2])",
          "put graphic.Graphic = DISPATCH picture",
          "call text.insertTextContent(DISPATCH cursor, DISPATCH graphic, BOOL 0)"}));
  // Restarts the struct numbering, so that the second picture's structs are again named from 1 in
  // the expected list.
  s->structCount.clear();
  s->log.clear();
  // Embedded, 32-bit sizes: wider than 327.67 mm stays right.
  EXPECT_EQ(writer.ADDGRAPHIC("/srv/p.png", 0, 1, 42000, 0), 0);
  EXPECT_EQ(s->calls(),
            (std::vector<std::string>{
                "call doc.createInstance(BSTR com.sun.star.text.TextGraphicObject)",
                "put graphic.AnchorType = I4 0",
                "call sm.createInstance(BSTR com.sun.star.graphic.GraphicProvider)",
                "put PropertyValue1.Name = BSTR URL", "put PropertyValue1.Value = BSTR file:///srv/p.png",
                "call provider.queryGraphic(ARRAY[DISPATCH PropertyValue1])",
                "put graphic.Graphic = DISPATCH picture", "put Size1.Width = I4 42000",
                "put Size1.Width = I4 42000", "put Size1.Height = I4 0", "put graphic.Size = DISPATCH Size1",
                "call text.insertTextContent(DISPATCH cursor, DISPATCH graphic, BOOL 0)"}));
  // If the document yields no graphic object there is nothing to fill or insert, and the result is
  // -1.
  s->script["doc.createinstance(com.sun.star.text.textgraphicobject)"] = {Answer::nothing()};
  s->used.clear();
  EXPECT_EQ(writer.ADDGRAPHIC("/srv/p.png", 0, 1, 100, 100), -1);
}
