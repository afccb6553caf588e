#include "core/fetch_by_number.h"

#include <gtest/gtest.h>

#include "tests/core/tables_fixture.h"

namespace {

// Each table is found on its own field and key, whatever the buffer held
// before: a counterparty by NOMER, a document of either view by NUMBER.
TEST_F(TablesTest, ARecordIsFoundByItsNumberWhateverTheBufferHeld) {
  auto& clients = Clients();
  for (const char* name : {"Первый", "Второй"}) {
    clients.clear();
    clients.rec.NAME = name;
    ASSERT_EQ(clients.primeRecord(/*keepBuffer=*/true), Status::Ok);
    ASSERT_EQ(clients.insert(), Status::Ok);
  }
  auto& shet = Shet();
  shet.clear();
  shet.rec.YEAR = 2024;
  shet.rec.ACTIONX = 1;
  shet.rec.POTREB = 2;
  ASSERT_EQ(shet.addNumbered(), Status::Ok);

  clients.rec.NAME = "Чужой буфер";
  EXPECT_EQ(FetchByNumber(clients, 2), Status::Ok);
  EXPECT_EQ(clients.rec.NAME, "Второй");
  EXPECT_EQ(FetchByNumber(Clients2(), 1), Status::Ok);
  EXPECT_EQ(Clients2().rec.NAME, "Первый");

  Shet2().rec.POTREB = 7;
  EXPECT_EQ(FetchByNumber(Shet2(), shet.rec.NUMBER), Status::Ok);
  EXPECT_EQ(Shet2().rec.POTREB, 2);

  // A number nobody has leaves the buffer cleared, as the callers read it.
  EXPECT_NE(FetchByNumber(clients, 9), Status::Ok);
  EXPECT_EQ(clients.rec.NAME, "");
}

}  // namespace
