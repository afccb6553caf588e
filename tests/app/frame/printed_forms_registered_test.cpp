// Every printed form a window may start is there once the program has
// registered its procedures: a command greyed for want of its form is a
// fault of the registration, not of the user's data.
#include <gtest/gtest.h>

#include <utility>

#include "app/frame/program_main.h"
#include "directories/goods_list.h"
#include "core/later_procedures.h"

namespace {

TEST(ProgramHooks, EveryPrintedFormIsRegistered) {
  Later() = {};
  InstallProgramHooks();
  for (PrintedForm form : kPrintedForms) {
    const auto found = Later().reports.find(form);
    ASSERT_NE(found, Later().reports.end()) << PrintedFormName(form);
    EXPECT_TRUE(bool(found->second)) << PrintedFormName(form);
  }
  for (auto member : {bool(Later().Form_Client), bool(Later().Form_Sclad), bool(Later().Form_Tovar),
                      bool(Later().Form_Kass), bool(Later().Form_Bank), bool(Later().Browse_PrintNabor),
                      bool(Later().AskReCalcShet), bool(Later().PrintCashOrder)})
    EXPECT_TRUE(member);
  Later() = {};
}

TEST(ProgramHooks, EveryReportOfTheGoodsListIsRegistered) {
  GoodsListReports().clear();
  InstallProgramHooks();
  const std::pair<GoodsReport, const char*> reports[] = {
      {GoodsReport::Zennik4, "Report_Zennik4"}, {GoodsReport::Zennik8, "Report_Zennik8"},
      {GoodsReport::Price, "Report_Price"},     {GoodsReport::PriceS, "Report_PriceS"},
      {GoodsReport::PriceV, "Report_PriceV"},   {GoodsReport::TAll, "Report_TAll"},
      {GoodsReport::BlankZ, "Report_BlankZ"},   {GoodsReport::TMove, "Browse_TMove"}};
  for (const auto& [report, name] : reports) {
    const auto found = GoodsListReports().find(report);
    ASSERT_NE(found, GoodsListReports().end()) << name;
    EXPECT_TRUE(bool(found->second)) << name;
  }
  GoodsListReports().clear();
  Later() = {};
}

}  // namespace
