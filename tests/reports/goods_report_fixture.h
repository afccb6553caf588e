#pragma once
// A report of the goods list's print menu in a test: goods made through the
// program's own access objects, the report started with the selection the
// list hands over, its parameter dialog answered, its progress window's
// options set, and its preview or PDF read back.

#include <functional>
#include <string>
#include <vector>

#include "directories/goods_filter.h"
#include "directories/goods_list.h"
#include "tests/directories/goods_fixture.h"
#include "tests/printing/printed_form_fixture.h"

class GoodsReportTest : public PreviewTestOf<GoodsTest> {
 protected:
  // Starts `report` as the print menu does for `selection`, sets the
  // progress window's options with `options` (given the window) and starts
  // the run; the preview captioned after `job`.
  int run(GoodsReportProcedure report, const GoodsSelection& selection, const std::string& job,
          const std::function<void(int)>& options = {}) {
    startThread([report = std::move(report), selection] { report(selection); });
    return start(job, options);
  }
  // The same for a report the goods list has started.
  int start(const std::string& job, const std::function<void(int)>& options = {}) {
    driver.press(driver.waitWindow("Создать отчет ?"), "?OK");
    const int window = driver.waitWindow("Создание отчета ...");
    if (options) options(window);
    driver.press(window, "?PAUSE");
    return driver.waitWindow("Предварительный просмотр -> (" + job + ")");
  }
  // The text of the report's PDF.
  std::string printed(GoodsReportProcedure report, const GoodsSelection& selection, const std::string& job,
                      const std::function<void(int)>& options = {}) {
    return savedText(run(std::move(report), selection, job, options));
  }

  // The names of `all` that `text` holds, in the order of `all`.
  static std::vector<std::string> namesIn(const std::string& text, const std::vector<std::string>& all) {
    std::vector<std::string> out;
    for (const std::string& name : all)
      if (text.find(name) != std::string::npos) out.push_back(name);
    return out;
  }
  // The own enterprise with its director, named by the current settings.
  Long addEnterprise(const std::function<void(ClientsRecord&)>& more = {},
                     const std::function<void(SetUpRecord&)>& settings = {}) {
    director = addPerson("Иванов И.И.");
    const Long own = addClient("ООО Свое", [&](ClientsRecord& c) {
      c.HOME = 1;
      c.INN = "7707083893";
      c.L0 = director;
      if (more) more(c);
    });
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.SETPRICE = 1;
      s.SETKOLVO = 4;
      if (settings) settings(s);
    });
    return own;
  }
  Long director = 0;  // the last enterprise's
};
