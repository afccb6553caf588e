#include "service/backup_records.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

#include "core/dict/bank_directory.h"
#include "core/dict/clients.h"
#include "core/dict/currency.h"
#include "core/dict/goods.h"
#include "core/dict/goods_classes.h"
#include "core/dict/payments.h"
#include "core/dict/print_sets.h"
#include "core/dict/references.h"
#include "core/dict/setup.h"
#include "core/dict/stock.h"
#include "documents/rules/save_slots.h"
#include "platform/runtime/picture.h"

namespace backup {
namespace {

using namespace save_slots;
using namespace SAV;

// Which records carry the layout mark, and what counts as it.
enum class Mark : uint8_t { None, One, NonZero };

// A record type: its table, its slots, what a row needs to be written,
// and what does not fit a slot table.
struct Type {
  CarriedTable carried;
  Layout layout;
  std::vector<int> required;  // fields that must be set for a row to be written
  int priority = -1;          // a priority field whose 0 comes back as the number …
  int number = -1;            // … of this field
  Mark mark = Mark::None;
  std::function<void(const void* row, SaveRecord& rec, bool directoriesOnly)> encode = {};
  // The field that the record cannot fill, or kFits.
  std::function<int(const SaveRecord& rec, void* row, bool fullText, bool directoriesOnly)> decode = {};
  std::vector<int> named = {};  // the fields that name a row to the user
};

constexpr int kFits = -1;

template <class R>
const R& as(const void* row) {
  return *static_cast<const R*>(row);
}
template <class R>
R& as(void* row) {
  return *static_cast<R*>(row);
}

// The five directories that share one shape: number, name, priority and
// the reserves, in the same order of fields.
Type namedDirectory(Byte type, const TableDesc& table) {
  // NUMBER, NAME, PRIORITET, ZL1, ZL2, ZB1, ZB2 of each of them.
  Layout l{{{0, 0, LONG_01},
            {0, 2, LONG_02},
            {0, 3, LONG_03},
            {0, 4, LONG_04},
            {0, 5, BYTE_01},
            {0, 6, BYTE_02},
            {0, 1, STRING40_01}},
           {}};
  return Type{{type, &table}, l, {1}, 2, 0};
}

std::vector<Type> makeTypes() {
  std::vector<Type> types;
  types.push_back(namedDirectory(1, ScladTable));
  types.push_back(namedDirectory(2, MadeTable));
  types.push_back(namedDirectory(3, TVidTable));
  types.push_back({{4, &EdinizaTable},
                   {{{0, EDI::NUMBER, LONG_01},
                     {0, EDI::PRIORITET, LONG_02},
                     {0, EDI::FULLNAME, STRING40_01},
                     {0, EDI::NAME, STRING40_02}},
                    {}},
                   {EDI::FULLNAME},
                   EDI::PRIORITET,
                   EDI::NUMBER});
  {
    using namespace CVI;
    types.push_back({{5, &CVidTable},
                     {{{0, NUMBER, LONG_01},
                       {0, PRIORITET, LONG_02},
                       {0, ZL1, LONG_03},
                       {0, ZL2, LONG_04},
                       {0, ZB1, BYTE_01},
                       {0, ZB2, BYTE_02},
                       {0, NAME, STRING40_01},
                       {0, REMARK, STRING120_11}},
                      {}},
                     {NAME},
                     PRIORITET,
                     NUMBER});
  }
  {
    using namespace CHE;
    types.push_back({{6, &ChemTable},
                     {{{0, NUMBER, LONG_01},
                       {0, ZL1, LONG_02},
                       {0, ZL2, LONG_03},
                       {0, ZB1, BYTE_01},
                       {0, ZB2, BYTE_02},
                       {0, NAME, STRING40_01},
                       {0, ZS1, STRING40_02},
                       {0, ZS2, STRING40_03}},
                      {}},
                     {NAME}});
  }
  {
    using namespace GAR;
    types.push_back({{8, &GarantTable},
                     {{{0, NUMBER, LONG_01},
                       {0, DAYS, LONG_02},
                       {0, PRIORITET, LONG_03},
                       {0, ZL1, LONG_04},
                       {0, ZL2, LONG_05},
                       {0, ZB1, BYTE_01},
                       {0, ZB2, BYTE_02},
                       {0, NAME, STRING40_01},
                       {0, REMARK, STRING120_11}},
                      {}},
                     {NAME},
                     PRIORITET,
                     NUMBER});
  }
  {
    using namespace PAC;
    types.push_back({{9, &PackagingTable},
                     {{{0, TOVAR, LONG_01},
                       {0, EDINIZA, LONG_02},
                       {0, ZL1, LONG_03},
                       {0, ZL2, LONG_04},
                       {0, COEFF, REAL_01},
                       {0, ZB1, BYTE_01},
                       {0, ZB2, BYTE_02}},
                      {}},
                     {TOVAR, EDINIZA}});
  }
  {
    using namespace CUU;
    types.push_back({{12, &CuueTable},
                     {{{0, DATEX, LONG_01},
                       {0, TIMEX, LONG_02},
                       {0, ZL1, LONG_03},
                       {0, ZL2, LONG_04},
                       {0, KURS_UE, REAL_01},
                       {0, PROC_UE, REAL_02},
                       {0, CURRENTX, BYTE_01},
                       {0, ZB1, BYTE_02},
                       {0, ZB2, BYTE_03}},
                      {}},
                     {DATEX}});
  }
  {
    using namespace VID;
    types.push_back({{15, &VidTable},
                     {{{0, NUMBER, LONG_01},
                       {0, DATE_S, LONG_02},
                       {0, DATE_E, LONG_03},
                       {0, PRIORITET, LONG_04},
                       {0, ZL1, LONG_05},
                       {0, ZL2, LONG_06},
                       {0, ZB1, BYTE_01},
                       {0, ZB2, BYTE_02},
                       {0, NAME, STRING120_01},
                       {0, REMARK, STRING120_02, Flow::Out},
                       {0, REMARK, kT1}},
                      {}},
                     {NAME},
                     PRIORITET,
                     NUMBER});
  }
  {
    // The passport of the older layout is kept in two halves.
    using namespace LIZ;
    Type t{{17, &LizaTable},
           {{{0, NUMBER, LONG_01},
             {0, ZL1, LONG_06},
             {0, ZL2, LONG_07},
             {0, LIZ::VID, BYTE_01},
             {0, ZB1, BYTE_02},
             {0, ZB2, BYTE_03},
             {0, NAME, STRING120_01},
             {0, PASPORT, STRING120_02, Flow::Full},
             {0, PASPORT, STRING40_01, Flow::Out, 0, 0, 40},
             {0, PASPORT, STRING40_02, Flow::Out, 40, 0, 40},
             {0, OUT, STRING40_03},
             {0, INX, STRING40_04},
             {0, DOLG, STRING40_05},
             {0, INN, STRING40_06},
             {0, REMARK, STRING40_07},
             {0, ZS1, STRING40_08},
             {0, ZS2, STRING40_09}},
            {{0, PASPORT, {{STRING40_01}, {STRING40_02}}}}},
           {NAME}};
    types.push_back(std::move(t));
  }
  {
    using namespace PLA;
    Type t{{19, &PlatTable, true},
           {{{0, NUMBER, LONG_01},
             {0, DATEX, LONG_02},
             {0, YEAR, LONG_03},
             {0, NOMER, LONG_04},
             {0, PAY, LONG_05},
             {0, POTREB, LONG_06},
             {0, D_BANK, LONG_08},
             {0, PLA::VID, LONG_09},
             {0, CHEM_VID, LONG_10},
             {0, SR1, LONG_11},
             {0, NOCHEM, LONG_12},
             {0, ZL1, LONG_20},
             {0, ZL2, LONG_21},
             {0, ZL3, LONG_22},
             {0, ZL4, LONG_23},
             {0, S1, REAL_01},
             {0, ZR1, REAL_02},
             {0, ZR2, REAL_03},
             {0, QU1, BYTE_02},
             {0, KE, BYTE_03},
             {0, STATUS, BYTE_04},
             {0, ZB1, BYTE_10},
             {0, ZB2, BYTE_11},
             {0, ZB3, BYTE_12},
             {0, ZB4, BYTE_13},
             {0, ZB5, BYTE_14},
             {0, MARK, BYTE_15},
             {0, CODPLAT, STRING40_01},
             {0, ZS3, STRING40_02},
             {0, ZS4, STRING40_03},
             {0, ZS5, STRING40_04},
             {0, REMARK, STRING120_01, Flow::Full},
             {0, ZS2, STRING120_02},
             {0, NP, STRING250_01, Flow::Full},
             {0, CODNU, STRING250_02, Flow::Full},
             {0, ZS1, STRING250_03},
             {0, REMARK, kT1, Flow::Out},
             {0, NP, kT2, Flow::Out, 0, 0, 250},
             {0, CODNU, kT2, Flow::Out, 0, 799, 201}},
            {{0, REMARK, {{kT1, 0, 120}}}, {0, NP, {{kT2, 0, 250}}}, {0, CODNU, {{kT2, 799, 201}}}}},
           {NUMBER, DATEX}};
    t.mark = Mark::One;
    types.push_back(std::move(t));
  }
  {
    using namespace KAS;
    Type t{{20, &KassTable, true},
           {{{0, NUMBER, LONG_01},
             {0, DATEX, LONG_02},
             {0, YEAR, LONG_03},
             {0, NOMER, LONG_04},
             {0, PAY, LONG_05},
             {0, POTREB, LONG_06},
             {0, KAS::VID, LONG_07},
             {0, L_GB, LONG_08},
             {0, L_KA, LONG_09},
             {0, CHIF, LONG_10},
             {0, SHET, LONG_12},
             {0, KAS::LIZ, LONG_13},
             {0, NEWREZERV2, LONG_14},
             {0, ZL1, LONG_15},
             {0, ZL2, LONG_16},
             {0, ZL3, LONG_17},
             {0, ZL4, LONG_18},
             {0, SUMMA, REAL_01},
             {0, SUMMANDS, REAL_02},
             {0, NEWREZERV3, REAL_04},
             {0, NEWREZERV4, REAL_05},
             {0, ACTIONX, BYTE_01},
             {0, CALCNDS, BYTE_04},
             {0, SPISANO, BYTE_05},
             {0, MARK, BYTE_07},
             {0, FLAGBACK, BYTE_08},
             {0, NEWREZERV7, BYTE_09},
             {0, ZB1, BYTE_10},
             {0, ZB2, BYTE_11},
             {0, ZB3, BYTE_12},
             {0, ZB4, BYTE_13},
             {0, KS, STRING40_01},
             {0, SHIFRAN, STRING40_02},
             {0, SHIFRZN, STRING40_03},
             {0, ZS1, STRING40_04},
             {0, ZS2, STRING40_05},
             {0, OSNOVA_1, STRING120_01, Flow::Full},
             {0, OSNOVA_1, STRING120_02, Flow::Out, 60, 0, 60},
             {0, PRIL_1, STRING120_03, Flow::Full},
             {0, PRIL_1, STRING120_04, Flow::Out, 60, 0, 60},
             {0, REMARK, STRING120_05},
             {0, ZS3, STRING120_06}},
            {{0, OSNOVA_1, {{STRING120_01}, {STRING120_02}}}, {0, PRIL_1, {{STRING120_03}, {STRING120_04}}}}},
           {NUMBER, DATEX}};
    t.mark = Mark::One;
    types.push_back(std::move(t));
  }
  {
    using namespace SHE;
    Type t{{kShet, &ShetTable, true},
           {{{0, NUMBER, LONG_01},
             {0, NOMER, LONG_02},
             {0, NOMER_N, LONG_03},
             {0, NOMER_F, LONG_04},
             {0, DATEX, LONG_05},
             {0, DATE_N, LONG_06},
             {0, DATE_F, LONG_07},
             {0, YEAR, LONG_08},
             {0, PAY, LONG_09},
             {0, POTREB, LONG_10},
             {0, SHE::VID, LONG_11},
             {0, DOC_N, LONG_12},
             {0, DOC_D, LONG_13},
             {0, L0, LONG_14},
             {0, L1, LONG_15},
             {0, CASSATION, LONG_16},
             {0, L3, LONG_17},
             {0, DOV_N, LONG_18},
             {0, DOV_D, LONG_19},
             {0, SFOPLATA, LONG_20},
             {0, CALCREC, LONG_21},
             {0, ZL1, LONG_22},
             {0, ZL2, LONG_23},
             {0, ZL3, LONG_24},
             {0, ZL4, LONG_25},
             {0, ZL5, LONG_26},
             {0, S1, REAL_01},
             {0, S2, REAL_02},
             {0, S3, REAL_03},
             {0, S4, REAL_04},
             {0, S5, REAL_05},
             {0, S6, REAL_06},
             {0, KURS_UE, REAL_08},
             {0, PROC_UE, REAL_09},
             {0, SOPLATA, REAL_10},
             {0, ZD1, REAL_11},
             {0, ZD2, REAL_12},
             {0, ZR1, REAL_13},
             {0, ZR2, REAL_14},
             {0, F_SALE, BYTE_01},
             {0, F_SF, BYTE_02},
             {0, FLAGBACK, BYTE_06},
             {0, ACTIONX, BYTE_09},
             {0, SPISANO, BYTE_13},
             {0, ZB1, BYTE_14},
             {0, ZB2, BYTE_15},
             {0, ZB3, BYTE_16},
             {0, ZB4, BYTE_17},
             {0, ZB5, BYTE_18},
             {0, MARK, BYTE_19},
             {0, L2S, STRING40_01},
             {0, CH_KOGO, STRING40_02},
             {0, CH_MEST, STRING40_05},
             {0, ZS1, STRING40_08},
             {0, ZS2, STRING40_09},
             {0, ZS3, STRING40_10},
             {0, OSNOVA, STRING120_03},
             {0, DOPOLN, STRING120_04},
             {0, REMARK, STRING120_05, Flow::Full},
             {0, ZS4, STRING120_06},
             {0, REMARK, kT1, Flow::Out},
             {0, CH_KOGO, STRING120_11, Flow::Out}},
            {{0, REMARK, {{kT1, 0, 120}}}}},
           {NUMBER, DATEX}};
    t.mark = Mark::NonZero;
    t.encode = [](const void* row, SaveRecord& rec, bool) {
      rec.BYTE_13 = as<ShetRecord>(row).SPISANO != 0 ? 1 : 0;
    };
    // The whole "Через кого" where the file has it; 40 characters where not.
    t.decode = [](const SaveRecord& rec, void* row, bool, bool) {
      if (!rec.STRING120_11.isBlank()) as<ShetRecord>(row).CH_KOGO.setBytes(rec.STRING120_11.bytes());
      return kFits;
    };
    types.push_back(std::move(t));
  }
  {
    using namespace SPI;
    types.push_back({{kSpisok, &SpisokTable, true},
                     {{{0, NUMBER, LONG_01},     {0, NEWREZERV1, LONG_02},  {0, TOVAR, LONG_03},
                       {0, D_MOVE, LONG_05},     {0, NPP, LONG_10},         {0, AUTON, LONG_11, Flow::Out},
                       {0, KOLVO, REAL_01},      {0, PRICE, REAL_02},       {0, PR_WO, REAL_03},
                       {0, SUMMASNDS, REAL_04},  {0, SUMMA, REAL_05},       {0, SUMMA_WO, REAL_06},
                       {0, NDS, REAL_08},        {0, SUM_NDS, REAL_09},     {0, VSEGONDS, REAL_10},
                       {0, NEWNALOG, REAL_12},   {0, NEWSUMMA, REAL_13},    {0, NEWREZERV3, REAL_14},
                       {0, NEWREZERV4, REAL_15}, {0, STAVKAAKZ, REAL_16},   {0, SUMMAAKZ, REAL_17},
                       {0, CALC, BYTE_02},       {0, SERVICE, BYTE_06},     {0, ZB1, BYTE_07},
                       {0, ZB2, BYTE_08},        {0, ZB3, BYTE_09},         {0, SPI::NAME, STRING120_01},
                       {0, TD, STRING40_02},     {0, COUNTRY, STRING40_03}, {0, EDINIZA, STRING40_04},
                       {0, OKDP, STRING40_05}},
                      {}},
                     {}});
  }
  {
    using namespace CLI;
    Type t{{23, &ClientsTable},
           {{{0, NOMER, LONG_01},
             {0, CVID, LONG_06},
             {0, L0, LONG_07},
             {0, L1, LONG_08},
             {0, ZL1, LONG_11},
             {0, ZL2, LONG_12},
             {0, ZL3, LONG_13},
             {0, ZL4, LONG_14},
             {0, PROCENT, REAL_01, Flow::Full},
             {0, ZR1, REAL_02},
             {0, ZR2, REAL_03},
             {0, BLACKLIS, BYTE_01},
             {0, HOME, BYTE_02},
             {0, NOSTAMP, BYTE_03},
             {0, NO2SEAL, BYTE_04},
             {0, FIZIK, BYTE_05},
             {0, ZB1, BYTE_06},
             {0, ZB2, BYTE_07},
             {0, ZB3, BYTE_08},
             {0, ZB4, BYTE_09},
             {0, INN, STRING40_01},
             {0, PAY, STRING40_03, Flow::Out, 40, 0, 40},
             {0, PAY, STRING40_04, Flow::Out, 80, 0, 40},
             {0, BANK, STRING40_06, Flow::Out, 40, 0, 40},
             {0, COUNT1, STRING40_07},
             {0, COUNT2, STRING40_08},
             {0, BIK1, STRING40_09},
             {0, BIK2, STRING40_10},
             {0, PHONE_2, STRING40_14},
             {0, KPP, STRING40_19},
             {0, OKONH, STRING40_20},
             {0, OKPO, STRING40_21},
             {0, PHONE_1, STRING40_26},
             {0, NAME, STRING40_27},
             {0, L2, STRING40_28},
             {0, ZS2, STRING40_29},
             {0, ZS3, STRING40_30},
             {0, GRUZ, STRING120_01, Flow::Full},
             {0, GRUZ, STRING120_01, Flow::Split, 0, 0, 60},
             {0, MESSAGEX, STRING120_02},
             {0, EMAIL_1, STRING120_03},
             {0, BANK, STRING120_05, Flow::Full},
             {0, ADRESS, STRING120_06},
             {0, PASPORT, STRING120_07, Flow::Full},
             {0, REMARK, STRING120_08, Flow::Full},
             {0, FADRESS, STRING120_09},
             {0, ZS4, STRING120_10},
             {0, PAY, STRING250_01, Flow::Full},
             // One block of 500 characters for readers of the older layout.
             {0, REMARK, kT1, Flow::Out, 0, 0, 360},
             {0, GRUZ, kT1, Flow::Split, 60, 360, 60},
             {0, PASPORT, kT1, Flow::Out, 0, 420, 80}},
            {{0, PAY, {{STRING250_01}, {STRING40_03}, {STRING40_04}}},
             {0, BANK, {{STRING120_05}, {STRING40_06}}},
             {0, REMARK, {{kT1, 0, 360}}},
             {0, PASPORT, {{kT1, 420, 80}}}}},
           {PAY}};
    t.mark = Mark::One;
    t.encode = [](const void* row, SaveRecord& rec, bool) {
      rec.LONG_09 = Long(Decimal(as<ClientsRecord>(row).PROCENT).toInt());
      rec.LONG_10 = 1;
    };
    t.decode = [](const SaveRecord& rec, void* row, bool fullText, bool) {
      ClientsRecord& c = as<ClientsRecord>(row);
      // A counterparty without a short name is called by its full name.
      if (c.NAME.isBlank()) c.NAME.setBytes(c.PAY.bytes().substr(0, 40));
      if (!fullText) {
        c.PROCENT = Decimal::fromUnits(rec.LONG_09, 2);
        if (!decimalFits(&c, ClientsTable.fields[PROCENT])) return int(PROCENT);
      }
      return kFits;
    };
    types.push_back(std::move(t));
  }
  {
    using namespace SET;
    Type t{{24, &SetUpTable},
           {{{0, PAY, LONG_01},
             {0, CHEM_VID, LONG_02},
             {0, INCRIMENT_DATE, LONG_03},
             {0, PERIOD, LONG_04},
             {0, KE, LONG_05},
             {0, L0, LONG_06},
             {0, L1, LONG_07},
             {0, L3, LONG_08},
             {0, NOPRINTVP, LONG_09},
             {0, STATUS, LONG_10},
             {0, FLAGSROK, LONG_11},
             {0, CHECKBANK, LONG_12},
             {0, SETPRICE, LONG_13},
             {0, L_KA, LONG_14},
             {0, LNOPRINT, LONG_15},
             {0, NUMBER, LONG_16},
             {0, ZL1, LONG_17},
             {0, ZL2, LONG_18},
             {0, ZL3, LONG_19},
             {0, ZL4, LONG_20},
             {0, ZL5, LONG_21},
             {0, ZL6, LONG_22},
             {0, ZL7, LONG_23},
             {0, ZL8, LONG_24},
             {0, ZL9, LONG_25},
             {0, ZL10, LONG_26},
             {0, NDS, REAL_05},
             {0, ZR1, REAL_06},
             {0, ZR2, REAL_07},
             {0, ZR3, REAL_08},
             {0, ZR4, REAL_09},
             {0, ZR5, REAL_10},
             {0, QU, BYTE_02},
             {0, F_SALE, BYTE_08},
             {0, F_SF, BYTE_09},
             {0, SETKOLVO, BYTE_13},
             {0, ENDPOINT, BYTE_16},
             {0, CALC, BYTE_17},
             {0, PRINTNDS, BYTE_18},
             {0, FORMATNOMERPP, BYTE_19},
             {0, FORMATS, BYTE_20},
             {0, TYPECOPY, BYTE_22},
             {0, NOTZERROPRINT, BYTE_26},
             {0, CASSATION, BYTE_27},
             {0, REQOST, BYTE_28},
             {0, FORMATDATE, BYTE_29},
             {0, CURRENTX, BYTE_31},
             {0, LW, BYTE_32},
             {0, VPLAT, BYTE_33},
             {0, ZB3, BYTE_34},
             {0, ZB4, BYTE_35},
             {0, ZB5, BYTE_36},
             {0, ZB6, BYTE_37},
             {0, ZB7, BYTE_38},
             {0, ZB8, BYTE_39},
             {0, ZB9, BYTE_40},
             {0, ZB10, BYTE_41},
             {0, STR_11, STRING40_08},
             {0, STR_12, STRING40_09},
             {0, STR_13, STRING40_10},
             {0, STR_21, STRING40_11},
             {0, STR_22, STRING40_12},
             {0, STR_23, STRING40_13},
             {0, NAME, STRING40_14},
             {0, ZS1, STRING40_15},
             {0, ZS2, STRING40_16},
             {0, ZS3, STRING40_17},
             {0, ZS4, STRING40_18},
             {0, ZS5, STRING40_19},
             {0, DOPOLN, STRING120_01},
             {0, OSNOVA, STRING120_02},
             {0, ZS6, STRING120_03},
             {0, ZS7, STRING120_04},
             {0, ZS8, STRING120_05},
             {0, ZS9, STRING120_06}},
            {}},
           {}};
    // Older readers find their constants here.
    t.encode = [](const void* row, SaveRecord& rec, bool) {
      rec.REAL_01 = double(as<SetUpRecord>(row).VID);
      rec.REAL_02 = rec.REAL_03 = 18.0;
      rec.BYTE_05 = rec.BYTE_07 = rec.BYTE_21 = 1;
      rec.STRING40_03 = "НДС";
      rec.STRING40_04 = "в т.ч. НДС";
      rec.STRING40_07 = "Р";
    };
    t.decode = [](const SaveRecord& rec, void* row, bool, bool) {
      const double vid = std::trunc(rec.REAL_01);
      if (!std::isfinite(vid) || vid < double(INT32_MIN) || vid > double(INT32_MAX)) return int(SET::VID);
      as<SetUpRecord>(row).VID = Long(vid);
      return kFits;
    };
    types.push_back(std::move(t));
  }
  {
    using namespace TOV;
    Type t{{kTovar, &TovarTable},
           {{{0, NUMBER, LONG_01},
             {0, ED, LONG_06},
             {0, SCLAD, LONG_07},
             {0, TVID, LONG_08},
             {0, MADE, LONG_09},
             {0, GARANT, LONG_11},
             {0, NGPRICE, LONG_13},
             {0, ZL1, LONG_15},
             {0, ZL2, LONG_16},
             {0, ZL3, LONG_17},
             {0, ZL4, LONG_18},
             {0, ZL5, LONG_19},
             {0, PRICE, REAL_01},
             {0, PRICE_UE, REAL_02},
             {0, SNAZENK, REAL_03},
             {0, SSCIDKA, REAL_04},
             {0, NDS, REAL_05},
             {0, BRUTTO, REAL_06},
             {0, SCIDKA, REAL_11},
             {0, NAZENKA, REAL_12},
             {0, NETTO, REAL_14},
             {0, REZERV, REAL_15},
             {0, KOLVO, REAL_16},
             {0, ZR1, REAL_17},
             {0, ZR2, REAL_18},
             {0, FN, BYTE_02},
             {0, FS, BYTE_03},
             {0, VALUTA, BYTE_04},
             {0, USLUGA, BYTE_05},
             {0, CALC, BYTE_07},
             {0, MARK, BYTE_08},
             {0, COLOR, BYTE_10},
             {0, ZB2, BYTE_11},
             {0, ZB3, BYTE_12},
             {0, ZB4, BYTE_13},
             {0, ZB5, BYTE_14},
             {0, LABEL, STRING40_02},
             {0, ARTICUL, STRING40_03},
             {0, TD, STRING40_04},
             {0, COUNTRY, STRING40_05},
             {0, ZS2, STRING40_06},
             {0, NAME, STRING120_01},
             {0, REMARK, STRING120_02, Flow::Out},
             {0, ZS1, STRING120_03},
             {0, REMARK, kT1}},
            {}},
           {NAME}};
    // Directories only: the goods without their stock.
    t.encode = [](const void*, SaveRecord& rec, bool directoriesOnly) {
      if (directoriesOnly) rec.REAL_15 = rec.REAL_16 = 0;
    };
    t.decode = [](const SaveRecord&, void* row, bool, bool directoriesOnly) {
      if (!directoriesOnly) return kFits;
      as<TovarRecord>(row).REZERV = Decimal(0);
      as<TovarRecord>(row).KOLVO = Decimal(0);
      return kFits;
    };
    types.push_back(std::move(t));
  }
  types.push_back(namedDirectory(28, CountryTable));
  {
    using namespace NPR;
    Type t{{29, &NamePriceTable},
           {{{0, NUMBER, LONG_01},
             {0, PRIORITET, LONG_02},
             {0, ZL2, LONG_04},
             {0, ZB1, BYTE_01},
             {0, ZB2, BYTE_02},
             {0, NAME, STRING40_01},
             {0, ZL1, STRING40_31, Flow::Out}},
            {}},
           {NAME},
           PRIORITET,
           NUMBER};
    // A text that older files carry as a number; ours carry the text too,
    // marked, so that a blank or a word comes back as it was.
    t.encode = [](const void* row, SaveRecord& rec, bool) {
      const std::optional<Decimal> v = Decimal::parse(as<NamePriceRecord>(row).ZL1.str());
      rec.LONG_03 = v ? Long(v->toInt()) : 0;
      rec.BYTE_43 = 1;
    };
    t.decode = [](const SaveRecord& rec, void* row, bool, bool) {
      NamePriceRecord& n = as<NamePriceRecord>(row);
      if (rec.BYTE_43 != 1) {
        n.ZL1 = std::to_string(rec.LONG_03);
        return kFits;
      }
      const std::string_view text = rec.STRING40_31.bytes();
      n.ZL1.setBytes(text.substr(0, 20));
      return clipBlanks(text).size() > 20 ? int(ZL1) : kFits;
    };
    types.push_back(std::move(t));
  }
  {
    using namespace TPR;
    types.push_back({{30, &TovarPriceTable},
                     {{{0, TOVAR, LONG_01},
                       {0, PRICE, LONG_02},
                       {0, ZL1, LONG_03},
                       {0, ZL2, LONG_04},
                       {0, KOLVO, REAL_01},
                       {0, ZB1, BYTE_01},
                       {0, ZB2, BYTE_02}},
                      {}},
                     {TOVAR, PRICE}});
  }
  for (auto [type, table] : {std::pair<Byte, const TableDesc*>{36, &BankTable}, {37, &FallTable}}) {
    // Bank statements and debts share their fields' names and places.
    const bool bank = type == 36;
    auto f = [&](const char* name) {
      for (size_t i = 0; i < table->fields.size(); ++i)
        if (table->fields[i].name == name) return int(i);
      return -1;
    };
    Layout l{{{0, f("NUMBER"), LONG_01},   {0, f("DATEX"), LONG_02},
              {0, f("YEAR"), LONG_03},     {0, f("NOMER"), LONG_04},
              {0, f("PAY"), LONG_05},      {0, f("POTREB"), LONG_06},
              {0, f("VID"), LONG_07},      {0, f("SHET"), LONG_08},
              {0, f("RL1"), LONG_09},      {0, f("RL2"), LONG_10},
              {0, f("RL3"), LONG_11},      {0, f("RL4"), LONG_12},
              {0, f("S1"), REAL_01},       {0, f("RR1"), REAL_02},
              {0, f("RR2"), REAL_03},      {0, f("ACTIONX"), BYTE_01},
              {0, f("PROVODKA"), BYTE_02}, {0, f("MARK"), BYTE_03},
              {0, f("FLAGBACK"), BYTE_04}, {0, f("RB3"), BYTE_05},
              {0, f("RB4"), BYTE_06},      {0, f("ZB1"), BYTE_07},
              {0, f("ZB2"), BYTE_08},      {0, f("ZB3"), BYTE_09},
              {0, f("ZB4"), BYTE_10},      {0, f("RS1"), STRING40_01},
              {0, f("RS2"), STRING40_02},  {0, f("REMARK"), STRING120_01, Flow::Out},
              {0, f("REMARK"), kT1}},
             {}};
    if (bank)
      l.slots.insert(l.slots.end(),
                     {{0, BAN::ZS1, STRING40_03}, {0, BAN::ZS2, STRING40_04}, {0, BAN::NP, STRING120_02}});
    types.push_back({{type, table, true}, l, {f("NUMBER"), f("DATEX")}});
  }
  {
    using namespace NAB;
    types.push_back({{38, &NaborTable},
                     {{{0, NUMBER, LONG_01},
                       {0, PRIORITET, LONG_02},
                       {0, ZL1, LONG_03},
                       {0, ZL2, LONG_04},
                       {0, ZB1, BYTE_01},
                       {0, ZB2, BYTE_02},
                       {0, NAME, STRING40_01}},
                      {}},
                     {}});
  }
  {
    using namespace PNB;
    types.push_back({{39, &PrintNaborTable},
                     {{{0, NUMBER, LONG_01},
                       {0, CODEREPORT, LONG_02},
                       {0, ZN2, LONG_03},
                       {0, PRIORITET, BYTE_01},
                       {0, REPORTNAME, BYTE_02},
                       {0, KOLVO, BYTE_03},
                       {0, ZR1, BYTE_04},
                       {0, ZR2, BYTE_05}},
                      {}},
                     {}});
  }
  {
    using namespace VPR;
    types.push_back({{40, &VidPriceTable},
                     {{{0, PRIORITET, LONG_01},
                       {0, ZL1, LONG_02},
                       {0, ZL2, LONG_03},
                       {0, CONST1, REAL_01},
                       {0, CONST2, REAL_02},
                       {0, CLOSE, BYTE_01},
                       {0, ZB1, BYTE_02},
                       {0, ZB2, BYTE_03},
                       {0, ZB3, BYTE_04},
                       {0, ZB4, BYTE_42},
                       {0, NAME, STRING40_01},
                       {0, FORMULA, STRING120_01},
                       {0, ZS1, STRING120_02}},
                      {}},
                     {}});
  }
  {
    using namespace BIK;
    types.push_back({{42, &BIKCodeTable, false, true},
                     {{{0, TOWN, LONG_01},
                       {0, ZL1, LONG_27},
                       {0, ZL2, LONG_28},
                       {0, PZN, BYTE_01},
                       {0, ZB1, BYTE_42},
                       {0, ZB2, BYTE_43},
                       {0, REAL, STRING40_01},
                       {0, NTOWN, STRING40_02},
                       {0, NAMEP, STRING40_03},
                       {0, NEWNUM, STRING40_04},
                       {0, KSNP, STRING40_05},
                       {0, OKPO, STRING40_31},
                       {0, ZS1, STRING40_32},
                       {0, ZS2, STRING120_11}},
                      {}},
                     {}});
  }
  types.push_back(
      {{43, &BIKTownTable, false, true}, {{{0, BTO::NUMBER, LONG_01}, {0, BTO::NAME, STRING40_01}}, {}}, {}});
  return types;
}

// The fields that name a row to the user when a value of it cannot travel:
// a document's number and date, a line's number and goods, a directory
// entry's name, a rate's date.
std::vector<int> namedBy(const Type& t) {
  const TableDesc& table = *t.carried.table;
  const int nomer = table.fieldIndex("NOMER"), date = table.fieldIndex("DATEX");
  if (t.carried.documents && nomer >= 0 && date >= 0) return {nomer, date};
  if (t.carried.type == kSpisok) return {SPI::NPP, SPI::NAME};
  if (t.carried.type == 42) return {BIK::REAL, BIK::NAMEP};
  for (int f : t.required)
    if (table.fields[size_t(f)].type == FieldType::Text || table.fields[size_t(f)].type == FieldType::Date)
      return {f};
  const int name = table.fieldIndex("NAME");
  if (name >= 0) return {name};
  return {};
}

const std::vector<Type>& types() {
  static const std::vector<Type> t = [] {
    std::vector<Type> v = makeTypes();
    for (Type& type : v) type.named = namedBy(type);
    return v;
  }();
  return t;
}

const Type* typeOf(Byte type) {
  for (const Type& t : types())
    if (t.carried.type == type) return &t;
  return nullptr;
}

bool fieldSet(const void* row, const FieldDesc& f) {
  if (f.type == FieldType::Text)
    return !clipBlanks(std::string_view(static_cast<const char*>(row) + f.offset, size_t(f.width))).empty();
  return fieldDecimal(row, f) != Decimal(0);
}

// The fields that say nothing of a row on their own: the number the
// program gave it and its place in its list.
bool identifies(const TableDesc& table, int field) {
  if (table.fields[size_t(field)].name == "PRIORITET") return true;
  for (const KeyDesc& k : table.keys)
    if (k.kind == KeyKind::Primary && k.autoNumber == 1 && k.parts.size() == 1 && k.parts[0].field == field)
      return true;
  return false;
}

// Whether the row holds anything the file carries beside those.
bool carriesData(const Type& t, const void* row) {
  const TableDesc& table = *t.carried.table;
  for (const Slot& s : t.layout.slots)
    if (!identifies(table, s.field) && !fieldIsZero(row, table.fields[size_t(s.field)])) return true;
  return false;
}

}  // namespace

const std::vector<CarriedTable>& CarriedTables() {
  static const std::vector<CarriedTable> tables = [] {
    std::vector<CarriedTable> v;
    for (const Type& t : types()) v.push_back(t.carried);
    return v;
  }();
  return tables;
}

const CarriedTable* CarriedType(Byte type) {
  const Type* t = typeOf(type);
  return t ? &t->carried : nullptr;
}

std::string StorageKindText(int kind) {
  switch (kind) {
    case 1: return "Standart";
    case 2: return "Pervasive.SQL";
    case 3: return "dBase III";
    case 4: return "Microsoft.SQL";
    default: return "???";
  }
}

void EncodeHeader(const HeaderInfo& h, SaveRecord& rec, SaveVariableParts& parts) {
  startRecord(kHeader, rec, parts);
  rec.LONG_01 = kHeaderMark;
  rec.STRING40_01 = h.product;
  rec.LONG_02 = h.built.number();
  rec.LONG_03 = h.worked.number();
  rec.LONG_04 = h.at.value();
}

bool DecodeHeader(const SaveRecord& rec, HeaderInfo& h) {
  h = HeaderInfo{};
  if (rec.FILE != kHeader || rec.LONG_01 != kHeaderMark) return false;
  h.product = rec.STRING40_01.str();
  h.built = Date(rec.LONG_02);
  h.worked = Date(rec.LONG_03);
  h.at = Time(rec.LONG_04);
  return true;
}

bool Written(Byte type, const void* row) {
  const Type* t = typeOf(type);
  if (!t) return false;
  for (int field : t->required)
    if (!fieldSet(row, t->carried.table->fields[size_t(field)])) return carriesData(*t, row);
  return true;
}

bool Encode(Byte type, const void* row, bool directoriesOnly, SaveRecord& rec, SaveVariableParts& parts,
            const FieldDesc** refused) {
  const Type& t = *typeOf(type);
  Image image = startRecord(type, rec, parts);
  const bool fits = writeSlots(t.layout, {partOf(*t.carried.table, row)}, image, refused);
  if (t.mark != Mark::None) rec.BYTE_44 = 1;
  if (t.encode) t.encode(row, rec, directoriesOnly);
  image.storeMemos(parts);
  return fits;
}

bool Decode(Byte type, const SaveRecord& rec, const SaveVariableParts& parts, bool directoriesOnly, void* row,
            const FieldDesc** refused) {
  const Type* t = typeOf(type);
  if (!t) return false;
  const TableDesc& table = *t->carried.table;
  clearFields(row, table);
  bool fullText = true;
  if (t->mark == Mark::One) fullText = rec.BYTE_44 == 1;
  if (t->mark == Mark::NonZero) fullText = rec.BYTE_44 != 0;
  // The passport of a person: whole where the file has it whole.
  if (type == 17) fullText = !rec.STRING120_02.isBlank();
  const FieldDesc* first = nullptr;
  bool fits = decodeWith(t->layout, {partOf(table, row)}, rec, parts, fullText, &first);
  if (t->decode) {
    const int field = t->decode(rec, row, fullText, directoriesOnly);
    if (field != kFits && fits) first = &table.fields[size_t(field)];
    fits = fits && field == kFits;
  }
  if (!fits) {
    if (refused) *refused = first;
    return false;
  }
  if (t->priority >= 0) {
    const FieldDesc& p = table.fields[size_t(t->priority)];
    if (!fieldSet(row, p)) copyFieldValue(row, table.fields[size_t(t->number)], row, p);
  }
  return true;
}

std::string RowName(Byte type, const void* row, long long ordinal) {
  const Type* t = typeOf(type);
  std::string name;
  if (t) {
    for (int i : t->named) {
      const FieldDesc& f = t->carried.table->fields[size_t(i)];
      if (fieldIsZero(row, f)) continue;
      if (!name.empty()) name += ' ';
      if (f.type == FieldType::Text) name += "\"" + fieldText(row, f) + "\"";
      else if (f.type == FieldType::Date)
        name += "от " + std::string(clipBlanks(format(fieldRef<Date>(row, f), "d06.")));
      else name += "№ " + fieldText(row, f);
    }
  }
  return name.empty() ? "запись " + std::to_string(ordinal) : name;
}

std::string TableTitle(Byte type) {
  const Type* t = typeOf(type);
  if (!t) return {};
  const TableDesc& table = *t->carried.table;
  return std::string(table.title.empty() ? table.label : table.title);
}

}  // namespace backup
