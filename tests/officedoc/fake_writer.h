#pragma once
// The Writer class on the recording fake: a new document whose text, text
// cursor and view cursor the fake names "text", "cursor" and "view".

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/officedoc/office_fixture.h"
#include "tests/officedoc/recording_fake.h"

class TestWriter : public VantoWriterClassType {
 public:
  using VantoWriterClassType::GetTableCell;
  using VantoWriterClassType::Release;
};

class FakeWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    s->answer("createInstance(com.sun.star.frame.Desktop)", fake::Answer::object("desktop"));
    s->answer("LoadComponentFromURL", fake::Answer::object("doc"));
    s->answer("getCurrentController", fake::Answer::object("ctrl"));
    s->answer("doc.getText", fake::Answer::object("text"));
    s->answer("text.createTextCursor", fake::Answer::object("cursor"));
    s->answer("getViewCursor", fake::Answer::object("view"));
  }
  void open() {
    ASSERT_EQ(writer.INIT(0), 0);
    ASSERT_EQ(writer.NEWDOCUMENT(1), 0);
    s->log.clear();
    s->structCount.clear();
  }
  void pageStyle() {
    s->answer("cursor.PageStyleName", fake::Answer::of(vantodoc::Variant::str(
                                          "Стиль страницы, длиннее шестидесяти четырёх знаков, целиком")));
    s->answer("StyleFamilies", fake::Answer::object("families"));
    s->answer("families.getByName", fake::Answer::object("styles"));
    s->answer("styles.getByName", fake::Answer::object("style"));
  }

  // The calls, gets and puts since the log was last cleared, starting with
  // the first one that begins with `from`.
  std::vector<std::string> callsFrom(const std::string& from) {
    auto all = s->calls();
    auto it =
        std::find_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(from, 0) == 0; });
    return {it, all.end()};
  }
  void clear() {
    s->log.clear();
    s->structCount.clear();
  }

  fake::Installed installed;
  std::shared_ptr<fake::State> s = installed.state;
  TestWriter writer;
};
