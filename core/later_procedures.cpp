#include "core/later_procedures.h"

LaterProcedures& Later() {
  static LaterProcedures table;
  return table;
}
