// Links: the composed mail messages and the address handed to the desktop.
#include <ostream>
#include <string>

#include "platform/ui/messages.h"
#include "shell/open_link.h"
#include "shell/product.h"
#include "tests/shell/shell_fixture.h"

namespace {

struct LinkCase {
  const char* name;
  std::string address;
  int kind;
  std::string expected;
  friend std::ostream& operator<<(std::ostream& os, const LinkCase& c) { return os << c.name; }
};

std::string repeated(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class Links : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Links, AreComposedAsTheMakerReadsThem) {
  EXPECT_EQ(ComposeLink(GetParam().address, GetParam().kind, Date::fromYmd(2007, 11, 22)),
            GetParam().expected);
}

const std::string kSite = std::string("Прошу отправлять на мой e-mail рассылку новостей сайта ") + kSiteHost;

INSTANTIATE_TEST_SUITE_P(
    Kinds, Links,
    ::testing::Values(
        LinkCase{"Page", "https://www.tallix.example/", 0, "https://www.tallix.example/"},
        LinkCase{"PageClipped", "  https://www.tallix.example/  ", 0, "https://www.tallix.example/"},
        LinkCase{"Question", "mailto:support@tallix.example", 1,
                 "mailto:support@tallix.example ?subject=Вопрос по программе Tallixor "
                 "&body=Версия программы: 22.11.2007 г."},
        LinkCase{"Subscribe", "mailto:support@tallix.example", 3,
                 std::string("mailto:support@tallix.example ?subject=Подписка на рассылку "
                             "новостей сайта ") +
                     kSiteHost + " &body=" + kSite},
        LinkCase{"FileAsFileUrl", " /home/учет/Товары #1 100%.xls ", 4,
                 "file:///home/учет/Товары%20%231%20100%25.xls"},
        LinkCase{"OtherKindAsItIs", "mailto:support@tallix.example", 2, "mailto:support@tallix.example"},
        LinkCase{"LongAddressCutAt255", "https://x/" + repeated("ж", 300), 0,
                 "https://x/" + repeated("ж", 245)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkVersion, DayBeforeTheTenthHasNoLeadingBlank) {
  EXPECT_EQ(ComposeLink("mailto:a@b", 1, Date::fromYmd(2008, 1, 5)),
            "mailto:a@b ?subject=Вопрос по программе Tallixor &body=Версия программы: "
            "5.01.2008 г.");
}

using OpenLinkThread = ShellTest;

TEST_F(OpenLinkThread, HandsTheComposedAddressToTheDesktop) {
  int thread = startThread([] {
    OpenLink({.address = "mailto:support@tallix.example", .kind = 1, .date = Date::fromYmd(2007, 11, 22)});
  });
  ASSERT_TRUE(ended(thread));
  ASSERT_EQ(frame.model().urls().size(), 1u);
  EXPECT_EQ(frame.model().urls()[0],
            "mailto:support@tallix.example ?subject=Вопрос по программе Tallixor "
            "&body=Версия программы: 22.11.2007 г.");
}

// With no program of the desktop for it, a link is told, by what the user
// knows of it: the mail box, the page's address, the file.
TEST_F(OpenLinkThread, ALinkNothingOpensIsToldByItsAddress) {
  frame.desktopOpens = false;
  struct Case {
    std::string address;
    int kind;
    std::string told;
  };
  const Case cases[] = {
      {ComposeMailLink("buh@example.ru", "Счет № 5"), kLinkMail,
       " Не найдена программа электронной почты: письмо на адрес buh@example.ru не создано.\n\n"
       " Сохраните отчет в файл и отправьте его письмом сами !"},
      {"mailto:support@tallix.example", kLinkQuestion,
       " Не найдена программа электронной почты: письмо на адрес support@tallix.example не создано !"},
      {"https://www.tallix.example/", kLinkPage,
       " Не найдена программа для просмотра страниц Internet.\n\n Адрес: https://www.tallix.example/ !"},
      {"/home/учет/Товары.dbf", kLinkFile,
       " Не найдена программа, которая открыла бы файл.\n\n Файл: /home/учет/Товары.dbf !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    int thread = startThread([&c] { OpenLink({.address = c.address, .kind = c.kind}); });
    int box = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(box), c.told);
    driver.answer(box, ui::button::Ok);
    ASSERT_TRUE(ended(thread));
  }
  EXPECT_EQ(frame.model().urls().size(), std::size(cases));
}

// A mail link carries the whole address and the subject, each as UTF-8
// percent-encoded, and what is typed into an address stays in the address.
TEST(MailLink, EncodesTheAddressAndTheSubjectWhole) {
  EXPECT_EQ(ComposeMailLink("buhgalteriya.severo-zapad@example.ru", "Счет № 5"),
            "mailto:buhgalteriya.severo-zapad@example.ru?subject=%D0%A1%D1%87%D0%B5%D1%82%20%E2%84%96%205");
  EXPECT_EQ(ComposeMailLink(" a@b.ru?attach=/etc/passwd&body=x ", "Акт"),
            "mailto:a@b.ru%3Fattach%3D%2Fetc%2Fpasswd%26body%3Dx?subject=%D0%90%D0%BA%D1%82");
  const std::string subject(300, 'x');
  EXPECT_EQ(ComposeLink(ComposeMailLink("", subject), kLinkMail, {}), "mailto:?subject=" + subject);
}

}  // namespace
