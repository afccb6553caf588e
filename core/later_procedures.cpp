#include "core/later_procedures.h"

std::string_view PrintedFormName(PrintedForm form) {
  switch (form) {
    case PrintedForm::SF: return "Report_SF";
    case PrintedForm::Shet: return "Report_Shet";
    case PrintedForm::Shet2: return "Report_Shet2";
    case PrintedForm::TNakl: return "Report_TNakl";
    case PrintedForm::Nakl: return "Report_Nakl";
    case PrintedForm::Nakl2: return "Report_Nakl2";
    case PrintedForm::TCheck: return "Report_TCheck";
    case PrintedForm::AktWork: return "Report_AktWork";
    case PrintedForm::Garant: return "Report_Garant";
    case PrintedForm::Dover: return "Report_Dover";
    case PrintedForm::Plat: return "Report_Plat";
    case PrintedForm::PD4: return "Report_PD4";
  }
  return {};
}

LaterProcedures& Later() {
  static LaterProcedures table;
  return table;
}
