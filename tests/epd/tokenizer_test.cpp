// The command tokenizer, the character helpers and the string helpers.
#include <cstring>

#include "epd_support.h"

namespace {

using epdtest::EpdTest;

TEST_F(EpdTest, TokenizeSplitsOnRunsOfBlanks) {
  // Blanks at either end and the double blank inside must not produce empty tokens.
  EPDTokenize("  epdpfga  in.epd out.epd ");
  ASSERT_EQ(EPDTokenCount(), 3);
  EXPECT_STREQ(EPDTokenFetch(0), "epdpfga");
  EXPECT_STREQ(EPDTokenFetch(1), "in.epd");
  EXPECT_STREQ(EPDTokenFetch(2), "out.epd");
  // An index past the end or below zero gives null, so callers can probe for an optional argument
  // without counting first.
  EXPECT_EQ(EPDTokenFetch(3), nullptr);
  EXPECT_EQ(EPDTokenFetch(-1), nullptr);
}

TEST_F(EpdTest, TokenizeTreatsEveryWhiteSpaceCharacterAsBlank) {
  // Five different separators make six tokens.
  EPDTokenize("a\tb\nc\rd\ve\ff");
  ASSERT_EQ(EPDTokenCount(), 6);
  EXPECT_STREQ(EPDTokenFetch(5), "f");
}

TEST_F(EpdTest, EmptyOrBlankTextReleasesThePreviousTokens) {
  for (const char* text : {"", "   \t \n "}) {
    // Tokens are stored first in each round, so a count of zero can only come from the second call
    // clearing them.
    EPDTokenize("one two");
    ASSERT_EQ(EPDTokenCount(), 2);
    EPDTokenize(text);
    EXPECT_EQ(EPDTokenCount(), 0) << '"' << text << '"';
    EXPECT_EQ(EPDTokenFetch(0), nullptr);
  }
}

TEST_F(EpdTest, TokenizeKeepsAnOverlongToken) {
  const std::string word(100000, 'x');
  EPDTokenize(("epdhelp " + word).c_str());
  ASSERT_EQ(EPDTokenCount(), 2);
  // The full 100000 characters must survive, which rules out a fixed-size token buffer.
  EXPECT_EQ(std::strlen(EPDTokenFetch(1)), word.size());
}

TEST(EpdCharacters, LettersAreComparedIgnoringCase) {
  EXPECT_TRUE(EPDCICharEqual('a', 'A'));
  EXPECT_TRUE(EPDCICharEqual('Q', 'q'));
  EXPECT_FALSE(EPDCICharEqual('a', 'b'));
  EXPECT_FALSE(EPDCICharEqual('1', '2'));
}

TEST(EpdCharacters, TableLookups) {
  struct Case {
    // Each row pairs the two functions for one kind of character, so the value and the yes or no
    // answer are tested on the same input.
    int (*evaluate)(char);
    int (*check)(char);
    char c;
    int expected;
  };
  // clang-format off
  const Case cases[] = {
      {EPDEvaluatePiece, EPDCheckPiece, 'P', 0}, {EPDEvaluatePiece, EPDCheckPiece, 'n', 1},
      {EPDEvaluatePiece, EPDCheckPiece, 'B', 2}, {EPDEvaluatePiece, EPDCheckPiece, 'r', 3},
      {EPDEvaluatePiece, EPDCheckPiece, 'Q', 4}, {EPDEvaluatePiece, EPDCheckPiece, 'k', 5},
      {EPDEvaluatePiece, EPDCheckPiece, 'x', -1}, {EPDEvaluatePiece, EPDCheckPiece, '\0', -1},
      {EPDEvaluateColor, EPDCheckColor, 'w', 0}, {EPDEvaluateColor, EPDCheckColor, 'B', 1},
      {EPDEvaluateColor, EPDCheckColor, 'v', -1}, {EPDEvaluateRank, EPDCheckRank, '1', 0},
      {EPDEvaluateRank, EPDCheckRank, '8', 7},   {EPDEvaluateRank, EPDCheckRank, '0', -1},
      {EPDEvaluateRank, EPDCheckRank, '9', -1},  {EPDEvaluateFile, EPDCheckFile, 'a', 0},
      {EPDEvaluateFile, EPDCheckFile, 'H', 7},   {EPDEvaluateFile, EPDCheckFile, 'i', -1},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(c.evaluate(c.c), c.expected) << c.c;
    // Zero is a valid result, as for 'P' or 'a', so validity is judged by >= 0. The terminating
    // NUL must count as invalid, not as a table match.
    EXPECT_EQ(c.check(c.c), c.expected >= 0 ? 1 : 0) << c.c;
  }
}

TEST(EpdCharacters, PieceFromColourPiece) {
  EXPECT_EQ(EPDPieceFromCP(epd::cp_wq), epd::p_q);
  EXPECT_EQ(EPDPieceFromCP(epd::cp_bk), epd::p_k);
  EXPECT_EQ(EPDPieceFromCP(epd::cp_v0), epd::p_v);
  // 15 is the highest code a half byte can hold. It gives p_x, distinct from the p_v of an empty
  // square.
  EXPECT_EQ(EPDPieceFromCP(15), epd::p_x);
}

TEST(EpdStrings, AppendingReplacesTheOldString) {
  char* s = EPDStringGrab("ab");
  // The result must be assigned back: the old string is given up by the call, and its pointer may
  // no longer be used.
  s = EPDStringAppendChar(s, 'c');
  EXPECT_STREQ(s, "abc");
  s = EPDStringAppendStr(s, "def");
  EXPECT_STREQ(s, "abcdef");
  s = EPDStringAppendStr(s, "");
  EXPECT_STREQ(s, "abcdef");
  EPDMemoryFree(s);
  EPDMemoryFree(nullptr);  // absent blocks are ignored
}

TEST(EpdStrings, MemoryGrabGivesAtLeastOneByte) {
  // In C, malloc(0) may return null, so a request for nothing needs its own rule: the block exists
  // and can hold one byte.
  void* p = EPDMemoryGrab(0);
  ASSERT_NE(p, nullptr);
  // Writes to that byte, so a memory checker would report a block of size zero.
  static_cast<char*>(p)[0] = 'x';
  EPDMemoryFree(p);
}

}  // namespace
