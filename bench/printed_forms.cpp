// Printed forms of a long document: the goods waybill TORG-12 and the
// waybill of 1,000 and of 10,000 lines whose names wrap over several
// lines, each run as a print set runs it (laid out and printed at once, to
// a PDF file), against the same lines at a fixed row height through the same
// engine into the same kind of file (the reference). Each run's peak memory
// is counted: the pages go to the spool as they are laid out, so 10,000
// lines must not take much more than 1,000.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <string>

#include "bench/bench_world.h"
#include "bench/layout_application.h"
#include "bench/process_memory.h"
#include "core/report_font.h"
#include "platform/report/engine.h"
#include "platform/report/font.h"
#include "platform/report/printing.h"
#include "platform/report/text_metrics.h"
#include "printing/goods_waybill.h"
#include "printing/stock_form.h"
#include "printing/waybills.h"
#include "tests/support/fill_table.h"

using namespace report;

namespace {

// Names of one to three lines in TORG-12's name column in the report font a
// print set takes (and of one or two in the waybill's wider one).
const char* const kNames[] = {
    "Болт М12х80 оцинкованный",
    "Плитка керамическая настенная «Мраморная коллекция» 200х300 мм, сорт первый",
    "Смеситель для кухни однорычажный с высоким изливом и выдвижной лейкой, хромированная латунь, картридж",
    "Радиатор отопления биметаллический секционный, 10 секций, межосевое расстояние 500 мм, мощность 190 Вт",
};

// The two documents' numbers, given while the world is filled (before a
// member of the world would be initialised).
Long small = 0, large = 0;

struct World : BenchWorld {
  World()
      : BenchWorld("bench-printed-forms", [this] {
          auto& clients = Clients();
          must(clients.open());
          auto party = [&](const char* name) {
            clients.clear();
            clients.rec.PAY = name;
            clients.rec.INN = "7801234567";
            clients.rec.ADRESS = "г. Санкт-Петербург, Невский проспект, дом 28";
            must(clients.primeRecord(true));
            must(clients.insert());
            return Long(clients.rec.NOMER);
          };
          const Long own = party("ООО «Северо-Западный центр оптовой торговли»");
          const Long buyer = party("ООО «Уралтрансмашстройкомплект»");
          auto& set = SetUp();
          must(set.open());
          set.clear();
          set.rec.NAME = "Основная";
          set.rec.CURRENTX = 1;
          set.rec.PAY = own;
          set.rec.PRINTNDS = 1;
          set.rec.STR_11 = "Итого:";
          must(set.primeRecord(true));
          must(set.insert());
          auto document = [&](int lines) {
            auto& shet = Shet();
            must(shet.open());
            shet.clear();
            shet.rec.ACTIONX = 1;
            shet.rec.PAY = own;
            shet.rec.POTREB = buyer;
            shet.rec.NOMER_N = lines;
            shet.rec.DATE_N = Date::fromYmd(2024, 12, 25);
            shet.rec.CALCREC = lines;
            if (shet.primeRecord(true) != Status::Ok || shet.insert() != Status::Ok) std::abort();
            const Long number = shet.rec.NUMBER;
            if (Spisok().open() != Status::Ok) std::abort();
            const Status filled = fillTable(Spisok().file(), lines, [&](int i) {
              SpisokRecord& l = Spisok().rec;
              l.NUMBER = number;
              l.NPP = i + 1;
              l.NAME = kNames[i % 4];
              l.KOLVO = Decimal(12);
              l.EDINIZA = "шт";
              l.PRICE = Decimal(1234);
              l.PR_WO = Decimal(1028);
              l.SUMMA = Decimal(14808);
              l.SUMMA_WO = Decimal(12340);
              l.NDS = Decimal(20);
              l.SUM_NDS = Decimal(2468);
              l.VSEGONDS = Decimal(14808);
            });
            if (filled != Status::Ok) std::abort();
            return number;
          };
          small = document(1000);
          large = document(10000);
        }) {}
};

Long documentOf(int lines) {
  TheWorld<World>();
  return lines == 1000 ? small : large;
}

// A run on a thread of its own, to a PDF file as a printer: its peak
// memory, and the pages of the file (a run that printed nothing must not
// pass for a fast one).
struct Printed {
  long peakKb = 0;
  uintmax_t pdfBytes = 0;
};
Printed runToPdf(const std::function<void()>& run) {
  resetPeakMemory();
  const std::string pdf = (std::filesystem::current_path() / "form.pdf").string();
  std::filesystem::remove(pdf);
  int t = startThread([&] {
    threadPrinterSettings().outputFile = pdf;
    run();
  });
  while (threadAlive(t)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::error_code ec;
  const uintmax_t bytes = std::filesystem::file_size(pdf, ec);
  return {memoryKb("VmHWM:"), ec ? 0 : bytes};
}

void count(benchmark::State& state, const Printed& p) {
  if (p.pdfBytes == 0) state.SkipWithError("nothing was printed");
  state.counters["peak_kB"] = double(p.peakKb);
  state.counters["pdf_kB"] = double(p.pdfBytes / 1024);
}

void form(benchmark::State& state, PrintedFormProcedure procedure, bool variant) {
  TheWorld<World>();
  const Long doc = documentOf(int(state.range(0)));
  Printed printed;
  for (auto _ : state)
    printed = runToPdf([&] { procedure({.number = doc, .copies = 1, .variant = variant ? 1 : 0}); });
  count(state, printed);
}

// The same lines through the same engine, each row's cells as the form
// prints them and the name wrapped over its lines as there, but every row of
// one fixed height (the row of the longest name as the forms' grid closes
// around it) under a grid drawn once: what the forms add is the row that
// grows with its name and the grid that closes around it.
struct Cell {
  int column;
  Use value;
  const char* picture;
};
// The cells are bound on the run's own thread: a line's record buffer is the
// thread's, and cells bound to another thread's would print nothing.
using Cells = std::vector<Cell> (*)();
void fixed(benchmark::State& state, const FormTable& table, bool landscape, Cells cellsOf) {
  const Long doc = documentOf(int(state.range(0)));
  Printed printed;
  for (auto _ : state)
    printed = runToPdf([&] {
      TableOpen linesOpen(Spisok());
      ReportLayout layout(
          {.paper = kA4, .landscape = landscape, .left = 220, .top = 250, .right = 250, .bottom = 250});
      Band& heading = layout.heading(0);
      layout.setBandHeight(heading.id(), table.heading(heading, 0, 420, true));
      // The names in the report font, wrapped in the name's column: a row
      // taller than the longest would print more pages than the form.
      const Font nameFont{.name = kDefaultReportFontName, .size = 8};
      int most = 1;
      for (const char* name : kNames)
        most = std::max(most, int(wrapText(nameFont, name, table.width(1) - 60).size()));
      const Mil rowHeight = 25 + most * fontMetrics(nameFont).lineHeight + 6 + (most < 3 ? 10 : 6 * most);
      Band& row = layout.detail(rowHeight);
      for (const Cell& c : cellsOf()) {
        if (c.column == 1)
          row.wrap(c.value, {table.x(1) + 30, 25, table.width(1) - 60, 140}, {.font = FormFont(8)});
        else table.cell(row, c.column, c.value, c.picture);
      }
      table.rules(row, rowHeight);
      row.line({0, rowHeight, table.right(), 0});
      // In the report font a print set's forms take.
      layout.applyReportFont(kDefaultReportFontName, 0);
      ReportEngine engine(layout);
      auto& lines = Spisok();
      lines.clear();
      lines.rec.NUMBER = doc;
      lines.file().setOrder(SPI::BY_NUMBER);
      lines.file().setRange(1);
      while (lines.file().next() == Status::Ok) engine.print(row);
      engine.finish();
      printPages(engine.pages(), {.title = "Строки", .outputFile = threadPrinterSettings().outputFile});
    });
  count(state, printed);
}

const FormTable kTorg12({{350, {"№"}},
                         {2000, {"Товар"}},
                         {450, {"код"}},
                         {500, {"Ед."}},
                         {400, {"Код"}},
                         {450, {"Вид"}},
                         {650, {"в 1 м."}},
                         {450, {"мест"}},
                         {800, {"брутто"}},
                         {850, {"нетто"}},
                         {900, {"Цена"}},
                         {1050, {"Сумма"}},
                         {450, {"НДС"}},
                         {900, {"сумма"}},
                         {1000, {"с НДС"}}});
const FormTable kWaybill({{400, {"№"}},
                          {3700, {"Наименование"}},
                          {450, {"Ед."}},
                          {900, {"Кол-во"}},
                          {1050, {"Цена"}},
                          {1200, {"Сумма"}}});

SpisokRecord& line() { return Spisok().rec; }

void Torg12_Form(benchmark::State& state) { form(state, Report_TNakl, false); }
Decimal unitBrutto = 0;
void Torg12_Fixed(benchmark::State& state) {
  fixed(state, kTorg12, true, [] {
    return std::vector<Cell>{{0, &line().NPP, "n_5b"},           {1, &line().NAME, "s120"},
                             {3, &line().EDINIZA, "s3"},         {8, &unitBrutto, "n_12.3b"},
                             {9, &line().KOLVO, "@n_15.3b"},     {10, &line().PR_WO, "@n-_20.4b"},
                             {11, &line().SUMMA_WO, "n-_13.2b"}, {12, &line().NDS, "n_3b"},
                             {13, &line().SUM_NDS, "n-_14.2b"},  {14, &line().VSEGONDS, "n-_14.2b"}};
  });
}
void Waybill_Form(benchmark::State& state) { form(state, Report_Nakl, true); }
void Waybill_Fixed(benchmark::State& state) {
  fixed(state, kWaybill, false, [] {
    return std::vector<Cell>{{0, &line().NPP, "n_5b"},        {1, &line().NAME, "s120"},
                             {2, &line().EDINIZA, "s3"},      {3, &line().KOLVO, "@n_15.3b"},
                             {4, &line().PRICE, "@n-_20.4b"}, {5, &line().SUMMA, "n-_17.2b"}};
  });
}

BENCHMARK(Torg12_Form)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Torg12_Fixed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Waybill_Form)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Waybill_Fixed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const auto app = LayoutApplication(argc, argv);
  return RunAndClean<World>(argc, argv, "Form", "Fixed");
}
