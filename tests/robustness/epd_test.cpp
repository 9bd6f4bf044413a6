// EPD records from outside the program whose move operands are not moves.
// Each such operand costs the flexible SAN reader the most it can cost in
// its position; hundreds of them in one record once held a repair for half
// a minute (bench/epd_repair.cpp measures it).  They must be kept as they
// are, and the real moves among them still repaired.
#include "epd/epd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// White can take and promote on f8 and h8, and castle.
constexpr const char* POSITION = "rnbqkbRn/ppppppPp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

int Count(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) n++;
  return n;
}

TEST(EpdOperands, ThatAreNoMovesAreKeptAndTheMovesAmongThemRepaired) {
  EPDInit();
  std::string line = std::string(POSITION) + " bm";
  for (int i = 0; i < 200; i++) line += " abcdefgh1234567 h8";
  line += " g7:h8q g7f8n e2-e4;";
  EpdRecord* epd = EPDDecode(line.c_str());
  ASSERT_NE(epd, nullptr);
  EPDRepairEPD(epd);
  const std::string repaired = EPDEncode(epd);
  EPDReleaseEPD(epd);
  EXPECT_EQ(Count(repaired, " abcdefgh1234567"), 200);
  EXPECT_EQ(Count(repaired, " h8"), 200);
  // The pawn takes the knight and becomes a queen; it takes the bishop and
  // becomes a knight; the king's pawn advances two squares.
  EXPECT_EQ(Count(repaired, " gxh8=Q"), 1) << repaired.substr(repaired.size() - 60);
  EXPECT_EQ(Count(repaired, " gxf8=N"), 1) << repaired.substr(repaired.size() - 60);
  EXPECT_EQ(Count(repaired, " e4"), 1) << repaired.substr(repaired.size() - 60);
}

}  // namespace
