// Composition of a message: the encodings, header folding, the Date field
// under several time zones, attachment parts, and the layout of the queue
// the dialogue sends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <ostream>

#include "platform/mail/mail_queue.h"
#include "platform/mail/mime.h"
#include "platform/runtime/codepage.h"
#include "tests/support/scratch_folder.h"

namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  // Base64 turns three bytes into four characters, so the lengths 0 to 6 go through both kinds of
  // padding: "f" leaves one byte over and ends in "==", "fo" leaves two and ends in "=".
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (auto [plain, encoded] : cases) {
    EXPECT_EQ(Base64Encode(plain), encoded);
    EXPECT_EQ(Base64Decode(encoded), plain);
  }
  std::string every;
  for (int i = 0; i < 256; ++i) every += char(i);
  // Zero is among the 256 values: attachments are binary, and a codec that stopped at a zero byte
  // would cut them short.
  EXPECT_EQ(Base64Decode(Base64Encode(every)), every);
  EXPECT_EQ(Base64Decode("  Zm9v  "), "foo") << "surrounding blanks do not count";
  // A wrong length, a foreign character, too much padding, padding in the middle: each gives an
  // empty string, not the part that could be decoded. An empty input gives the same, so the result
  // alone does not tell the two apart.
  for (const char* bad : {"Zm9", "Zm9v!", "Z===", "Zm=v"}) EXPECT_EQ(Base64Decode(bad), "") << bad;
}

TEST(QuotedPrintable, EscapesAllButThePrintableBytesAndBreaksLinesSoftly) {
  // Blanks and line breaks are escaped as well, so the encoded text is one unbroken run until
  // quotedPrintableLines cuts it.
  EXPECT_EQ(QuotedPrintableEncode("a b=c\r\n\x7f\xff~!"), "a=20b=3Dc=0D=0A=7F=FF~!");
  // A text of escapes and letters: no line over 76, no escape split, the
  // soft breaks taken away give the text back.
  std::string encoded =
      QuotedPrintableEncode(ToKoi8(std::string(300, 'x') + "Привет, мир! " + std::string(7, '=')));
  std::vector<std::string> lines = quotedPrintableLines(encoded);
  // A line holds at most 75 characters beside its soft break, so the 300 letters alone need four
  // lines and the rest at least one more.
  ASSERT_GT(lines.size(), 4u);
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    EXPECT_LE(l.size(), 76u) << l;
    if (i + 1 < lines.size()) {
      ASSERT_EQ(l.back(), '=');
      // An "=" straight before the soft break would be the start of an escape parted from its two
      // digits.
      EXPECT_NE(l[l.size() - 2], '=') << "an escape cut: " << l;
      joined += l.substr(0, l.size() - 1);
    } else {
      joined += l;
    }
  }
  EXPECT_EQ(joined, encoded);
  // An empty text still gives one line, itself empty, rather than no lines.
  EXPECT_EQ(quotedPrintableLines(""), std::vector<std::string>{""});
}

TEST(Koi8, EveryCharacterGoesThroughTheWholeTable) {
  EXPECT_EQ(ToKoi8("АяЁё"), "\xe1\xd1\xb3\xa3");
  EXPECT_EQ(ToKoi8("─│"), "\x80\x81") << "the table's pseudographics too";
  EXPECT_EQ(ToKoi8("№"), "?") << "a character KOI8-R lacks";
  EXPECT_EQ(ToKoi8("abc 123"), "abc 123");
}

// widths fixes two things at once: how many lines the field takes and how long each of them is.
struct HeaderCase {
  const char* name;
  const char* field;
  std::string text, address;
  std::vector<size_t> widths;  // the lengths of the lines
  friend std::ostream& operator<<(std::ostream& os, const HeaderCase& c) { return os << c.name; }
};

class HeaderFields : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderFields, FoldWithABlankAndNothingAtTheEndOfALine) {
  const HeaderCase& c = GetParam();
  std::vector<std::string> lines = headerFieldLines(c.field, c.text, c.address);
  // Fatal, because the loop below indexes widths by the line's number.
  ASSERT_EQ(lines.size(), c.widths.size());
  std::string unfolded;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), c.widths[i]) << lines[i];
    if (i) {
      EXPECT_EQ(lines[i][0], ' ') << "a continuation begins with a blank";
    }
    // An encoded word ends in "?=", so a line may end in "=" only as part of that. A bare one
    // would be the soft break of quoted-printable, which has no meaning in a header.
    EXPECT_TRUE(lines[i].back() != '=' || lines[i].ends_with("?=")) << lines[i];
    unfolded += lines[i];
  }
  EXPECT_EQ(lines[0].rfind(c.field, 0), 0u);
  if (!c.address.empty()) {
    EXPECT_TRUE(unfolded.ends_with("<" + c.address + ">"));
  }
}

// Both letters take two bytes in UTF-8 but one in KOI8-R, so n is also the number of bytes the
// encoder has to pack.
std::string chars(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += i % 2 ? "ж" : "Ы";
  return s;
}

// How the widths come about: an encoded word has 13 characters of frame around its base64. 38 or
// 39 bytes make 13 groups of four, 52 characters, so the line is 8 + 1 + 13 + 52 = 74. Of 50
// letters 11 go to the next line: 1 + 13 + 16 = 30. With a blank at place 31 the word ends there,
// and its 31 bytes give 44 characters and a line of 66. An address that does not fit moves down
// whole.
INSTANTIATE_TEST_SUITE_P(
    Folding, HeaderFields,
    ::testing::Values(
        HeaderCase{"SubjectOf38StaysOnItsLine", "Subject:", chars(38), "", {74}},
        HeaderCase{"SubjectOf39FillsItsLine", "Subject:", chars(39), "", {74}},
        HeaderCase{"SubjectOf50IsTwoWords", "Subject:", chars(50), "", {74, 30}},
        HeaderCase{"SubjectOf100IsThreeWords", "Subject:", chars(100), "", {74, 70, 42}},
        HeaderCase{"WordsEndAfterABlank", "Subject:", chars(30) + " " + chars(30), "", {66, 54}},
        HeaderCase{"EmptySubject", "Subject:", "", "", {8}},
        HeaderCase{"NameAndShortAddress", "FROM:", chars(16), std::string(20, 'a'), {66}},
        HeaderCase{"NameAndLongAddress", "FROM:", chars(16), std::string(40, 'a'), {43, 45}},
        HeaderCase{"AddressAlone", "To:", "", "buyer@example.ru", {21}},
        HeaderCase{"AnAddressLongerThanALineIsNotCut", "To:", "", std::string(100, 'a'), {3, 105}}),
    [](const auto& info) { return std::string(info.param.name); });

// The Date field under a time zone given as TZ says (no zone files needed).
class DateField : public ::testing::Test {
 protected:
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string at(const char* zone, std::time_t when) {
    if (!saved_) saved_ = getenv("TZ") ? std::string(getenv("TZ")) : std::optional<std::string>();
    // setenv alone need not reach the local-time functions; tzset makes the C library read TZ
    // again before dateLine uses it.
    setenv("TZ", zone, 1);
    tzset();
    return dateLine(when);
  }
  std::optional<std::string> saved_;
};

TEST_F(DateField, IsTheLocalTimeWithTheZonesOffset) {
  const std::time_t utc = 1195729509;  // 2007-11-22 11:05:09 UTC
  // POSIX counts the offset in TZ westward, the opposite of the mail header: "MSK-3" is three
  // hours east of UTC and gives +0300, while "NST3:30" lies west and gives -0330.
  EXPECT_EQ(at("MSK-3", utc), "DATE: Thu, 22 Nov 2007 14:05:09 +0300");
  EXPECT_EQ(at("UTC0", utc), "DATE: Thu, 22 Nov 2007 11:05:09 +0000");
  EXPECT_EQ(at("IST-5:30", utc), "DATE: Thu, 22 Nov 2007 16:35:09 +0530");
  EXPECT_EQ(at("NST3:30", utc), "DATE: Thu, 22 Nov 2007 07:35:09 -0330");
  EXPECT_EQ(at("PST8", utc - 12 * 3600), "DATE: Wed, 21 Nov 2007 15:05:09 -0800");
  // 22:30 UTC on the 22nd is already the 23rd in Moscow.
  EXPECT_EQ(at("MSK-3", 1195770600), "DATE: Fri, 23 Nov 2007 01:30:00 +0300");
}

TEST(FileNames, PlainNamesAreQuotedOthersAreRfc2231Sections) {
  EXPECT_EQ(fileNameParameter("name", "00017-05.nkl"), std::vector<std::string>{" name=\"00017-05.nkl\""});
  // "*0*" marks section 0 as percent-encoded, and the first section names the character set before
  // the two quotes. Each letter of "Счет" is one KOI8-R byte and so one %XX.
  EXPECT_EQ(fileNameParameter("filename", "Счет.nkl"),
            std::vector<std::string>{" filename*0*=koi8-r''%F3%DE%C5%D4.nkl"});
  // 60 letters at three characters each are 180, more than two lines of 78 can hold, so at least
  // three sections must come out.
  std::vector<std::string> sections = fileNameParameter("filename", chars(60) + " \"x\".txt");
  ASSERT_GT(sections.size(), 2u);
  for (size_t i = 0; i < sections.size(); ++i) {
    EXPECT_LE(sections[i].size(), 78u);
    EXPECT_EQ(sections[i].rfind(" filename*" + std::to_string(i) + "*=", 0), 0u) << sections[i];
    // A semicolon leads on to the next section, so the last one has none.
    EXPECT_EQ(sections[i].back() == ';', i + 1 < sections.size());
  }
}

// A position is a slot in the exchange, and several lines can share it: 8 is the To field, 13 the
// MIME header, 99 the text part, 101 the attachment. Within a slot the order of the queue is kept.
std::vector<std::string> linesAt(MailQueue& q, int position) {
  std::vector<std::string> lines;
  for (const MailLine& l : q.lines())
    if (l.position == position) lines.push_back(l.line);
  return lines;
}

TEST(MailQueueLayout, LinesStandInTheOrderOfTheExchange) {
  ScratchFolder folder("mail-queue");
  const std::string gif = (folder.path() / "picture.gif").string();
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // attachment is read. 100 bytes make 136 characters of base64, which the checks below find as
  // lines of 76 and 60.
  std::ofstream(gif, std::ios::binary) << std::string(100, '\x47');
  MailQueue q;
  SetMailServer(q, " 127.0.0.1 ", 0, "user ", "secret");
  SetMailSender(q, "shop@example.ru", "Магазин");
  AddMailRecipient(q, "buyer@example.ru", "");
  SetMailSubject(q, "Документ");
  AddMailText(q, "");
  ASSERT_EQ(AddMailAttachment(q, gif), AttachmentResult::Added);
  completeMail(q, 1195729509);

  const std::vector<MailLine>& lines = q.lines();
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0].line, "127.0.0.1:25");
  EXPECT_EQ(lines[1].line, "EHLO LocalHost");
  EXPECT_EQ(lines[1].awaited, "250");
  EXPECT_EQ(Base64Decode(lines[2].line), "user");
  EXPECT_EQ(Base64Decode(lines[3].line), "secret");
  EXPECT_EQ(lines[4].line, "MAIL FROM:<shop@example.ru>");
  EXPECT_EQ(lines[5].line, "RCPT TO:<buyer@example.ru>");
  EXPECT_EQ(lines[6].line, "DATA");
  EXPECT_EQ(lines[6].awaited, "354");
  EXPECT_EQ(lines[7].line.rfind("DATE: ", 0), 0u);
  EXPECT_EQ(linesAt(q, 8), std::vector<std::string>{"To:<buyer@example.ru>"});
  EXPECT_EQ(linesAt(q, 13), (std::vector<std::string>{"MIME-Version: 1.0", "Content-Type: multipart/mixed;",
                                                      " boundary=\"NeXtPaRtQV60EE\""}));
  EXPECT_EQ(linesAt(q, 99),
            (std::vector<std::string>{"", "--NeXtPaRtQV60EE", "Content-Type: text/plain;",
                                      "         charset=\"koi8-r\"",
                                      "Content-Transfer-Encoding: quoted-printable", "", ""}));
  std::vector<std::string> part = linesAt(q, 101);
  ASSERT_EQ(part.size(), 9u);
  EXPECT_EQ(part[1], "Content-Type: image/gif;");
  EXPECT_EQ(part[2], " name=\"picture.gif\"");
  EXPECT_EQ(part[3], "Content-Transfer-Encoding: base64");
  EXPECT_EQ(part[5], " filename=\"picture.gif\"");
  EXPECT_EQ(part[6], "");
  EXPECT_EQ(part[7].size(), 76u);
  EXPECT_EQ(part[8].size(), 60u);
  // The end of data has a kind of its own, which sets it apart from a line of text that happens to
  // hold a full stop.
  EXPECT_EQ(lines[lines.size() - 2].line, "\r\n\r\n.");
  EXPECT_EQ(lines[lines.size() - 2].kind, MailLineKind::EndOfData);
  EXPECT_EQ(lines.back().line, "QUIT");
  EXPECT_EQ(lines.back().awaited, "221");
}

TEST(Attachments, AreTypedByTheirNameAndRefusedWhenTheyCannotBeSent) {
  ScratchFolder folder("mail-attachments");
  auto file = [&](const char* name, const std::string& bytes) {
    std::string path = (folder.path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  auto typeOf = [](MailQueue& q) { return linesAt(q, 101).at(1); };
  // One queue for each case, so that slot 101, where typeOf looks, holds only the attachment just
  // added.
  MailQueue jpg, txt, other, none, missing, folderItself, binaryText;
  EXPECT_EQ(AddMailAttachment(jpg, file("photo.JPG", "\xff\xd8")), AttachmentResult::Added);
  EXPECT_EQ(typeOf(jpg), "Content-Type: image/jpeg;");
  EXPECT_EQ(AddMailAttachment(txt, file("Заметка.txt", "Hello, world\r\n.\r\n")), AttachmentResult::Added);
  EXPECT_EQ(typeOf(txt), "Content-Type: text/plain;");
  EXPECT_EQ(linesAt(txt, 101).at(2), " name*0*=koi8-r''%FA%C1%CD%C5%D4%CB%C1.txt");
  EXPECT_EQ(AddMailAttachment(other, file("00017-05.nkl", "x")), AttachmentResult::Added);
  EXPECT_EQ(typeOf(other), "Content-Type: application/octet-stream;");
  EXPECT_EQ(AddMailAttachment(none, "   "), AttachmentResult::None);
  EXPECT_TRUE(none.lines().empty());
  EXPECT_EQ(AddMailAttachment(missing, (folder.path() / "gone.nkl").string()), AttachmentResult::CannotRead);
  EXPECT_EQ(AddMailAttachment(folderItself, folder.path().string()), AttachmentResult::CannotRead);
  // A first line shorter than ten bytes puts its line break among them.
  EXPECT_EQ(AddMailAttachment(binaryText, file("short.txt", "Hi\r\nthere")), AttachmentResult::NotText);
  // A refused attachment leaves nothing behind in the queue, not even the head of its part.
  EXPECT_TRUE(binaryText.lines().empty());
}

}  // namespace
