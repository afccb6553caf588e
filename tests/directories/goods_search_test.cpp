// The search text of the goods choice and the picking list: plain text,
// whatever characters it holds, in the name or the article, regardless of
// the case of Latin and Cyrillic letters.
#include "core/tables.h"
#include "directories/goods_filter.h"
#include "tests/directories/goods_fixture.h"

namespace {

class GoodsSearch : public GoodsTest {};

TEST_F(GoodsSearch, MatchesPlainTextInTheNameOrTheArticle) {
  struct Case {
    const char *what, *text, *name, *article;
    bool passes;
  } cases[] = {
      {"empty", "", "Гвоздь", "", true},
      {"blank", "   ", "Гвоздь", "", true},
      {"lower against upper", "гвоздь", "ГВОЗДЬ СТРОИТЕЛЬНЫЙ", "", true},
      {"Latin case", "bosch", "Дрель BOSCH", "", true},
      {"ё against Ё", "ёлка", "ЁЛКА ИСКУССТВЕННАЯ", "", true},
      {"ё is not е", "елка", "Ёлка", "", false},
      {"trailing blanks cut", "дрель   ", "Дрель ударная", "", true},
      {"a leading blank takes part", " ударная", "Дрель ударная", "", true},
      {"a leading blank at the start", " дрель", "Дрель ударная", "", false},
      {"the article only", "ab-12", "Дрель", "AB-12", true},
      {"in neither", "шуруп", "Дрель", "AB-12", false},
      {"percent sign as itself", "50%", "Скидка 50% на всё", "", true},
      {"percent sign is no wildcard", "5%", "Скидка 50% на всё", "", false},
      {"underscore as itself", "a_b", "Код a_b", "", true},
      {"underscore is no wildcard", "a_b", "Код axb", "", false},
      {"quotes", "\"Ромашка\"", "ООО \"Ромашка\"", "", true},
      {"apostrophe", "д'Артаньян", "Шпага д'Артаньяна", "", true},
      {"backslash", "a\\b", "Путь a\\b", "", true},
  };
  onThread([&] {
    for (const Case& c : cases) {
      TovarRecord& t = Tovar().rec;
      t = {};
      t.NAME = c.name;
      t.ARTICUL = c.article;
      EXPECT_EQ(FilterSTovar(c.text), c.passes) << c.what;
    }
  });
}

}  // namespace
