// Malformed and hostile input, capacity limits and the fatal exits.
#include <cstdint>

#include "epd_support.h"

namespace {

using epdtest::Canonical;
using epdtest::EpdTest;
using epdtest::RoundTrip;
using epdtest::SetPosition;

// Holds just the four fields, spelled as the encoder writes them, so tests can compare output with
// it directly.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(EpdHostileText, OverlongLines) {
  EXPECT_EQ(EPDDecode(std::string(100000, 'x').c_str()), nullptr);
  EXPECT_EQ(EPDDecode(std::string(100000, '/').c_str()), nullptr);
  EXPECT_EQ(EPDDecode(std::string(100000, ' ').c_str()), nullptr);
  // The quote is never closed, so the record is refused. The next case adds only the closing quote
  // and semicolon and is accepted, which shows that length alone is no reason to fail.
  EXPECT_EQ(EPDDecode((std::string(START) + " c0 \"" + std::string(100000, 'x')).c_str()), nullptr);
  const std::string long_comment = std::string(START) + " c0 \"" + std::string(100000, 'x') + "\";";
  EXPECT_EQ(RoundTrip(long_comment), long_comment);
  std::string many_operations = START;
  // Operations without operands and with the same opcode are legal, and none may be merged or
  // dropped.
  for (int i = 0; i < 20000; i++) many_operations += " noop;";
  EXPECT_EQ(RoundTrip(many_operations), many_operations);
}

TEST(EpdHostileText, EveryPrefixOfALineIsHandled) {
  const std::string fields = START;
  // A cut after "bm e4" lacks the semicolon and a cut inside "x y" leaves the quote open, so both
  // give null.
  const std::string line = fields + " bm e4; id \"x y\";";
  int decoded = 0;
  for (std::size_t n = 0; n <= line.size(); n++) {
    EpdRecord* epd = EPDDecode(line.substr(0, n).c_str());
    if (epd != nullptr) decoded++;
    EPDReleaseEPD(epd);
  }
  // The four fields, with a trailing blank, with bm, with bm and a blank, all.
  EXPECT_EQ(decoded, 5);
}

TEST(EpdHostileText, RandomBytesNeverCrashTheDecoder) {
  // The fixed seed makes every run use the same strings, so a failure can be repeated. Unsigned
  // arithmetic wraps at 32 bits, which the generator relies on.
  std::uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    // Takes the top byte, 0 to 255, because the low bits of such a generator repeat after short
    // periods.
    return seed >> 24;
  };
  const std::string alphabet = "pnbrqkPNBRQK12345678/ wb-KQkqe3;\"xyz_09";
  int decoded = 0;
  for (int i = 0; i < 3000; i++) {
    std::string text;
    const int length = static_cast<int>(next() % 80);
    for (int j = 0; j < length; j++) {
      const std::uint32_t r = next();
      // Half the strings from EPD-like characters, half any byte but NUL.
      text += i % 2 ? static_cast<char>(r % 255 + 1) : alphabet[r % alphabet.size()];
    }
    // Random text spliced onto a valid head exercises the later fields.
    if (i % 3 == 0) text = "8/8/8/8/8/8/8/K6k " + text;
    // Here the random text follows four complete fields and is read as operations. Strings with i
    // % 3 == 2 stay wholly random.
    if (i % 3 == 1) text = std::string(START) + " " + text;
    EpdRecord* epd = EPDDecode(text.c_str());
    if (epd == nullptr) continue;
    decoded++;
    // Random input need not be in canonical form, so the first encoding is the reference: decoding
    // and encoding it again must change nothing.
    const std::string once = EPDEncode(epd);
    EPDReleaseEPD(epd);
    EXPECT_EQ(RoundTrip(once), once) << text;
  }
  // Guards against a decoder that refuses everything, which would skip all checks in the loop.
  EXPECT_GT(decoded, 0);
}

// Knight moves that shuffle back and forth: Nf3 Nf6 Ng1 Ng8.
const char* const SHUFFLE[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};

TEST_F(EpdTest, TheMoveTreeGrowsBeyondItsFirstBlock) {
  ASSERT_TRUE(SetPosition(START));
  for (int i = 0; i < 500; i++) {
    EpdMove* m = Canonical(SHUFFLE[i % 4]);
    ASSERT_NE(m, nullptr) << i;
    EPDExecute(m);
    // A new ply has no move list until it is generated, and the next Canonical call searches that
    // list.
    EPDGenMoves();
    ASSERT_GE(EPDFetchMoveCount(), 20) << i;
  }
  EXPECT_EQ(epd::ply, 500);
  EXPECT_GT(epd::treeblocks.size(), 1u);  // 500 lists of 20 moves
  // 500 moves are 125 full shuffles, so the initial array is back on the board: 20 * 20 = 400
  // leaves.
  EXPECT_EQ(EPDEnumerate(2), 400);
  EPDRetractAll();
  EXPECT_EQ(EPDGenBasicCurrent(), START);
  EXPECT_EQ(EPDFetchMoveCount(), 20);
}

TEST_F(EpdTest, RepairOfAVariationStopsBeforeTheMoveLimit) {
  const char* coordinates[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string pv;
  // 600 moves are more than the 511 that can be executed, so the end of the variation cannot be
  // replayed.
  for (int i = 0; i < 600; i++) pv += std::string(" ") + coordinates[i % 4];
  EpdRecord* epd = EPDDecode((std::string(START) + " pv" + pv + ";").c_str());
  ASSERT_NE(epd, nullptr);
  EPDRepairEPD(epd);
  const EopRecord* eop = EPDLocateEOP(epd, "pv");
  int repaired = 0, kept = 0;
  int i = 0;
  for (const EovRecord* eov = eop->head_eov; eov != nullptr; eov = eov->next, i++) {
    // A repaired move counts only while nothing has been kept. One that came after a kept move
    // would count in neither total, and the sum would fall short of 600.
    if (eov->eov_text == std::string(SHUFFLE[i % 4]) && kept == 0)
      repaired++;
    else if (eov->eov_text == std::string(coordinates[i % 4]))
      kept++;
  }
  EXPECT_EQ(repaired + kept, 600);
  EXPECT_GT(repaired, 500);
  EXPECT_GT(kept, 0);
  // Repair plays the moves on the current position and must take them all back.
  EXPECT_EQ(epd::ply, 0);
  EPDReleaseEPD(epd);
}

using EpdDeathTest = EpdTest;

TEST_F(EpdDeathTest, ExecutingMoreThan511MovesIsFatal) {
  // In this style the child process starts the test program afresh and runs only this test, rather
  // than carrying on from a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = []() {
    SetPosition(START);
    for (int i = 0; i < 600; i++) {
      EPDExecute(Canonical(SHUFFLE[i % 4]));
      EPDGenClean();  // the mate scan would need one more ply at the limit
    }
  };
  // The pattern is anchored at both ends, so the message must be all that the child writes to
  // stderr. Returning from run() without an exit also fails the test.
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "^Fatal error: EPDExecute: overflow\n$");
}

TEST_F(EpdDeathTest, ExecutingAMoveThatIsNotListedIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Squares count from a1 = 0 by rank: 12 = 1 * 8 + 4 is e2 and 36 = 4 * 8 + 4 is e5, a jump of
  // three ranks that no move list contains.
  EpdMove bogus = {0, 12, 36, epd::cp_wp, epd::cp_v0, epd::scmv_reg};  // e2-e5
  EXPECT_EXIT(EPDExecuteUpdate(&bogus), ::testing::ExitedWithCode(1),
              "^Fatal error: EPDExecuteUpdate: can't find move\n$");
}

TEST_F(EpdDeathTest, AnOperandOfNoKnownTypeIsASwitchFault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = []() {
    EpdRecord* epd = EPDDecode("8/8/8/8/8/8/8/K6k w - -");
    EopRecord* eop = EPDCreateEOP("c0");
    // A fresh operand has type eov_none, neither string nor symbol, so the encoder finds no case
    // for it. Nothing is released because the child ends inside EPDEncode.
    EPDAppendEOV(eop, EPDNewEOV());
    EPDAppendEOP(epd, eop);
    EPDEncode(epd);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "^Switch fault detected\nFatal error: EPDEncode\n$");
}

}  // namespace
