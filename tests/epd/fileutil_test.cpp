// The file services: normalising, repairing, purging and scoring EPD files.
#include "epd_support.h"

namespace {

using epdtest::EpdTest;
using epdtest::ReadFile;
using epdtest::ScratchDir;
using epdtest::WriteFile;

// Runs the toolkit's file routines on small EPD files in a scratch folder and compares the return
// value and the complete output, or the score totals, with what is expected. A test writes in_,
// calls one routine and reads out_ back; both names are reused within a test, so a call has to
// replace the earlier output. The routines return 1 on success and 0 on failure, and a failure
// part way leaves the records already written. The two positions here end after the en passant
// field, so operations can be appended to them directly.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// White mates at once with Qxf7, the bishop on c4 guarding the queen, which lets the repair tests
// check both the capture sign and the mate sign.
constexpr const char* SCHOLAR = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -";

class FileTest : public EpdTest {
 protected:
  // The base set-up comes first, as it puts the toolkit in its start-up state. If the folder could
  // not be made, the assertion fails the set-up and GoogleTest skips the test body.
  void SetUp() override {
    EpdTest::SetUp();
    ASSERT_TRUE(dir_.ok());
    in_ = dir_.File("in.epd");
    out_ = dir_.File("out.epd");
  }
  ScratchDir dir_;
  std::string in_, out_;
};

// Repairs one record through the file routine and returns the output line.
std::string RepairLine(const std::string& in, const std::string& out, const std::string& line) {
  WriteFile(in, line + "\n");
  // The marker has no line end, while expected lines do, so a failed repair cannot pass for a
  // result.
  if (!EPDRepairFile(in.c_str(), out.c_str())) return "<failed>";
  return ReadFile(out);
}

// Repair reads loosely written moves and writes them in canonical SAN, adding or dropping check
// and mate signs to fit the position.
TEST_F(FileTest, RepairRewritesMovesCanonically) {
  struct Case {
    std::string line;
    std::string repaired;
  };
  const std::string s = START;
  const std::string m = SCHOLAR;
  // Operands of bm are alternatives from the record's own position, so an unreadable one is kept
  // and the rest are still rewritten. Those of pv and sv are played one after another: in "e2e4
  // e7e5 g1f3 junk b8c6" the moves after junk have no known position and stay as they are. Playing
  // the line is also what turns "qh4" into Qh4#, after f3 e5 g4. Sorting follows character codes,
  // which puts Xyz before d4 and e4.
  const Case cases[] = {
      {s + " bm Nf3+;", s + " bm Nf3;"},
      {s + " bm ng1f3;", s + " bm Nf3;"},
      {s + " bm Xyz;", s + " bm Xyz;"},
      {s + " bm e2e4 d2-d4 Xyz;", s + " bm Xyz d4 e4;"},
      {s + " am b1c3; bm e2e4;", s + " am Nc3; bm e4;"},
      {s + " pv e2e4 e7e5 g1f3 junk b8c6;", s + " pv e4 e5 Nf3 junk b8c6;"},
      {s + " sv d4 d5 c4 dxc4 e4 b5 a4 c6 axb5 cxb5 Qf3;",
       s + " sv d4 d5 c4 dxc4 e4 b5 a4 c6 axb5 cxb5 Qf3;"},
      {s + " pv f3 e5 g4 qh4;", s + " pv f3 e5 g4 Qh4#;"},
      {s + " pm e2e4 junk; sm g1f3 junk;", s + " pm e4 junk; sm Nf3 junk;"},
      {m + " bm Qxf7;", m + " bm Qxf7#;"},
      {m + " bm Qh5xf7++; id \"mate\";", m + " bm Qxf7#; id \"mate\";"},
      {m + " c0 \"e2e4\"; id e2e4;", m + " c0 \"e2e4\"; id e2e4;"},  // other opcodes stay
      {m + " bm \"Qh5f7\";", m + " bm \"Qxf7#\";"},                  // a string operand stays a string
  };
  for (const Case& c : cases) EXPECT_EQ(RepairLine(in_, out_, c.line), c.repaired + "\n");
  // The moves played while following the pv and sv lines must all have been taken back.
  EXPECT_EQ(epd::ply, 0);
}

TEST_F(FileTest, NormalizeSortsEveryRecord) {
  // The three records differ in their line ends (LF, CR LF and none), and each must come out with
  // a single LF.
  WriteFile(in_,
            "8/8/8/8/8/8/8/K6k w - - id x; bm e4;\n"
            "8/8/8/8/8/8/8/K6k W - - bm Kb2 Ka2; acn 1;\r\n"
            "8/8/8/8/8/8/8/K6k w - -");  // no line end on the last line
  ASSERT_EQ(EPDNormalizeFile(in_.c_str(), out_.c_str()), 1);
  EXPECT_EQ(ReadFile(out_),
            "8/8/8/8/8/8/8/K6k w - - bm e4; id x;\n"
            "8/8/8/8/8/8/8/K6k w - - acn 1; bm Ka2 Kb2;\n"
            "8/8/8/8/8/8/8/K6k w - -\n");
}

TEST_F(FileTest, PurgeRemovesTheFirstOperationOfThatName) {
  WriteFile(in_,
            "8/8/8/8/8/8/8/K6k w - - c0 \"one\"; id x; c0 \"two\";\n"
            "8/8/8/8/8/8/8/K6k w - - id y;\n"
            "8/8/8/8/8/8/8/K6k w - - bm Kb1;\n");
  ASSERT_EQ(EPDPurgeOpFile("c0", in_.c_str(), out_.c_str()), 1);
  // The first record loses c0 "one" and keeps c0 "two", which then sorts before id. A record
  // without the operation passes through and is not an error.
  EXPECT_EQ(ReadFile(out_),
            "8/8/8/8/8/8/8/K6k w - - c0 \"two\"; id x;\n"
            "8/8/8/8/8/8/8/K6k w - - id y;\n"
            "8/8/8/8/8/8/8/K6k w - - bm Kb1;\n");
  // This reads in_ again, not the previous output, so c0 "one" is back. The second record is left
  // with no operations and ends after its four fields.
  ASSERT_EQ(EPDPurgeOpFile("id", in_.c_str(), out_.c_str()), 1);
  EXPECT_EQ(ReadFile(out_),
            "8/8/8/8/8/8/8/K6k w - - c0 \"one\"; c0 \"two\";\n"
            "8/8/8/8/8/8/8/K6k w - -\n"
            "8/8/8/8/8/8/8/K6k w - - bm Kb1;\n");
}

// The output is written whole or not at all: after a bad line it is as it
// was before the command.
TEST_F(FileTest, ABadLineStopsTheFileAndLeavesTheOutputAsItWas) {
  const std::string good = "8/8/8/8/8/8/8/K6k w - - id x;\n";
  const std::string bad_lines[] = {
      "8/8/8/8/8/8/8/K6k w - - id \"unclosed;\n",  // unbalanced quote
      "8/8/8/8/8/8/8/K6k w - - bm e4\n",           // truncated operation
      "ppppppppp/8/8/8/8/8/8/K6k w - -\n",         // nine files on a rank
      "\n",                                        // an empty line is no record
      std::string("\x01\xff\x7f garbage \x80\x90\n"),
      std::string("8/8/8/8/8/8/8/K6k w - - id x;\0 more\n", 36),  // a NUL byte
      "8/8/8/8/8/8/8/K6k w - - c0 \"" + std::string(100000, 'x') + "\";\n",
  };
  const std::string old = "the old output\n";
  for (const std::string& bad : bad_lines) {
    WriteFile(in_, good + bad + good);
    WriteFile(out_, old);
    EXPECT_EQ(EPDNormalizeFile(in_.c_str(), out_.c_str()), 0) << bad.substr(0, 40);
    EXPECT_EQ(ReadFile(out_), old) << bad.substr(0, 40);
    EXPECT_EQ(EPDRepairFile(in_.c_str(), out_.c_str()), 0);
    EXPECT_EQ(ReadFile(out_), old);
    EXPECT_EQ(EPDPurgeOpFile("id", in_.c_str(), out_.c_str()), 0);
    EXPECT_EQ(ReadFile(out_), old);
    EpdScoreStats stats;
    EXPECT_EQ(EPDScoreFile(in_.c_str(), &stats), 0);
  }
}

TEST_F(FileTest, LinesUpToTheLimitAreAccepted) {
  const std::string head = "8/8/8/8/8/8/8/K6k w - - c0 \"";
  const std::string tail = "\";";
  // 4095 characters with the line end is the longest line; one more fails.
  const std::string longest = head + std::string(4094 - head.size() - tail.size(), 'y') + tail;
  ASSERT_EQ(longest.size() + 1, 4095u);
  WriteFile(in_, longest + "\n");
  EXPECT_EQ(EPDNormalizeFile(in_.c_str(), out_.c_str()), 1);
  EXPECT_EQ(ReadFile(out_), longest + "\n");
  WriteFile(in_, longest);  // the same without its line end, at the end of the file
  EXPECT_EQ(EPDNormalizeFile(in_.c_str(), out_.c_str()), 1);
  const std::string too_long = head + "y" + longest.substr(head.size());
  WriteFile(in_, too_long + "\n");
  EXPECT_EQ(EPDNormalizeFile(in_.c_str(), out_.c_str()), 0);
  EXPECT_EQ(ReadFile(out_), longest + "\n");  // as the run before left it
}

TEST_F(FileTest, MissingFilesFail) {
  // The folders in this path do not exist, so it can be neither read nor created. The valid in_
  // makes sure that the calls with a bad output name fail for that reason alone.
  const std::string nowhere = dir_.File("no/such/dir/file.epd");
  WriteFile(in_, "8/8/8/8/8/8/8/K6k w - -\n");
  EXPECT_EQ(EPDNormalizeFile(nowhere.c_str(), out_.c_str()), 0);
  EXPECT_EQ(EPDNormalizeFile(in_.c_str(), nowhere.c_str()), 0);
  EXPECT_EQ(EPDRepairFile(nowhere.c_str(), out_.c_str()), 0);
  EXPECT_EQ(EPDRepairFile(in_.c_str(), nowhere.c_str()), 0);
  EXPECT_EQ(EPDPurgeOpFile("id", nowhere.c_str(), out_.c_str()), 0);
  EXPECT_EQ(EPDPurgeOpFile("id", in_.c_str(), nowhere.c_str()), 0);
  EpdScoreStats stats;
  EXPECT_EQ(EPDScoreFile(nowhere.c_str(), &stats), 0);
}

TEST_F(FileTest, EmptyFileIsAnEmptyResult) {
  WriteFile(in_, "");
  EXPECT_EQ(EPDNormalizeFile(in_.c_str(), out_.c_str()), 1);
  EXPECT_EQ(ReadFile(out_), "");
  EpdScoreStats stats;
  ASSERT_EQ(EPDScoreFile(in_.c_str(), &stats), 1);
  EXPECT_EQ(stats.total_count, 0);
  // With no record to lack a value, both flags keep their starting value of 1.
  EXPECT_EQ(stats.acn_valid, 1);
  EXPECT_EQ(stats.acs_valid, 1);
}

TEST_F(FileTest, ScoringCountsSolvedAndUnsolvedRecords) {
  const std::string k = "8/8/8/8/8/8/8/K6k w - - ";
  // Scoring compares operand texts and needs no legal moves, so a board with two kings will do. In
  // the sixth record sv gives c4, the best move, while sm gives d4, the move to avoid; it counts
  // as solved, so sv goes before sm.
  WriteFile(in_, k + "acn 100; acs 2; bm e4; pv e4 e5;\n" +  // solved
                     k + "acn 50; acs 3; am e4; pv e4;\n" +  // unsolved
                     k + "acn 7; bm e4 d4; pm d4;\n" +       // solved, no acs
                     k + "acn 9; acs 9; pv e4;\n" +          // neither am nor bm: not scored
                     k + "acn 9; acs 9; bm e4;\n" +          // no result: not scored
                     k + "acn 1000; acs 10; am d4; bm c4; sv c4 d5; sm d4;\n" +  // solved by sv
                     k + "acn 1; acs 1; am d4; sm d4;\n" +                       // unsolved by sm
                     k + "acn 2; acs 2; bm; pv e4;\n" +                          // bm without moves: unsolved
                     k + "acn 3; acs 3; am; pv e4;\n");                          // am without moves: solved
  EpdScoreStats stats;
  ASSERT_EQ(EPDScoreFile(in_.c_str(), &stats), 1);
  // Records 4 and 5 are left out, which leaves 7: records 1, 3, 6 and 9 are solved, 2, 7 and 8 are
  // not. The acn of 9 in the two skipped records must not show up in the sums.
  EXPECT_EQ(stats.total_count, 7);
  EXPECT_EQ(stats.solve_count, 4);
  EXPECT_EQ(stats.unsol_count, 3);
  EXPECT_EQ(stats.acn_valid, 1);
  EXPECT_EQ(stats.total_acn, 100 + 50 + 7 + 1000 + 1 + 2 + 3);
  EXPECT_EQ(stats.solve_acn, 100 + 7 + 1000 + 3);
  EXPECT_EQ(stats.unsol_acn, 50 + 1 + 2);
  // The third scored record lacks acs: only the first two count, for good.
  EXPECT_EQ(stats.acs_valid, 0);
  // 2 from the first record and 3 from the second; the acs values of later records, such as 10 in
  // the sixth, are no longer added.
  EXPECT_EQ(stats.total_acs, 5);
  EXPECT_EQ(stats.solve_acs, 2);
  EXPECT_EQ(stats.unsol_acs, 3);
}

TEST_F(FileTest, ScoringComparesMovesExactly) {
  const std::string k = "8/8/8/8/8/8/8/K6k w - - ";
  // A different case (nf3) or an added check sign (Nf3+) is enough to make a move differ from Nf3,
  // so only the third record is solved. Files with loosely written moves therefore need repairing
  // before they are scored.
  WriteFile(in_, k + "bm Nf3; pv nf3;\n" + k + "bm Nf3; pv Nf3+;\n" + k + "acn; bm Nf3; pv Nf3;\n");
  EpdScoreStats stats;
  ASSERT_EQ(EPDScoreFile(in_.c_str(), &stats), 1);
  EXPECT_EQ(stats.total_count, 3);
  EXPECT_EQ(stats.solve_count, 1);
  EXPECT_EQ(stats.acn_valid, 0);  // an acn without operand does not count
  EXPECT_EQ(stats.acs_valid, 0);
}

}  // namespace
