#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/later_procedures.h"

namespace {

// A form is one form whether a window names it by its handle or by its
// procedure's name; a name no form has is the program's fault, told at
// once rather than taken for a form nobody registered.
TEST(PrintedForms, ANameFindsItsFormAndANameOfNoFormIsAFault) {
  PrintedForms forms;
  std::string ran;
  forms[PrintedForm::PD4] = [&](const ThreadParams& p) { ran = p.p1; };
  ASSERT_NE(forms.find("Report_PD4"), forms.end());
  forms.find("Report_PD4")->second({"12"});
  EXPECT_EQ(ran, "12");
  EXPECT_EQ(forms.count("Report_Plat"), 0u);
  EXPECT_EQ(forms.count(PrintedForm::PD4), 1u);

  for (PrintedForm form : kPrintedForms)
    EXPECT_NO_THROW(forms.count(PrintedFormName(form))) << PrintedFormName(form);
  for (const char* typo : {"Report_PD5", "report_PD4", "Report_PD4 ", ""}) {
    EXPECT_THROW(forms.count(typo), std::logic_error) << typo;
    EXPECT_THROW(forms.find(typo), std::logic_error) << typo;
  }
}

}  // namespace
