// Building, ordering, searching, cloning and releasing EPD records.
#include <cstring>

#include "epd_support.h"

namespace {

using epdtest::EpdTest;
using epdtest::RoundTrip;

// The opcodes of a record, in order, joined by blanks.
std::string Opcodes(const EpdRecord* epd) {
  std::string s;
  for (const EopRecord* eop = epd->head_eop; eop != nullptr; eop = eop->next) {
    // The blank goes in front of each item but the first, so an operation list of one gives "id"
    // and an empty list gives an empty string.
    if (!s.empty()) s += ' ';
    s += eop->opcode;
  }
  return s;
}

// The operand texts of an operation, joined by blanks.
std::string Operands(const EopRecord* eop) {
  std::string s;
  // Adding a null pointer to a std::string is undefined, so this helper needs operands that have a
  // text; a fresh EPDNewEOV has none.
  for (const EovRecord* eov = eop->head_eov; eov != nullptr; eov = eov->next) {
    if (!s.empty()) s += ' ';
    s += eov->eov_text;
  }
  return s;
}

// Builds an operation whose operands are all symbols, in the order listed. The tests hand the
// result to EPDAppendEOP and release it only through the record.
EopRecord* Operation(const char* opcode, std::initializer_list<const char*> operands) {
  EopRecord* eop = EPDCreateEOP(opcode);
  for (const char* text : operands) EPDAppendEOV(eop, EPDCreateEOVSym(text));
  return eop;
}

TEST(EpdRecords, FreshRecordIsEmpty) {
  EpdRecord* epd = EPDNewEPD();
  // A byte holds two squares, so 0xCC is the code 12 in both halves, which the next loop reads
  // back as cp_v0.
  for (int i = 0; i < 32; i++) EXPECT_EQ(epd->board[i], 0xCC);
  for (int sq = 0; sq < 64; sq++) EXPECT_EQ(EPDGetCP(epd, sq), epd::cp_v0);
  EXPECT_EQ(epd->actc, epd::c_v);
  EXPECT_EQ(epd->cast, 0);
  // The value for no en passant square has to be -1, because 0 is a real square, a1.
  EXPECT_EQ(epd->epsq, -1);
  EXPECT_EQ(epd->head_eop, nullptr);
  EXPECT_EQ(EPDCountEOP(epd), 0);
  EPDReleaseEPD(epd);
}

TEST(EpdRecords, BoardPacksTwoSquaresPerByte) {
  EpdRecord* epd = EPDNewEPD();
  EPDPutCP(epd, 0, epd::cp_wr);  // a1: low half of byte 0
  EPDPutCP(epd, 1, epd::cp_bk);  // b1: high half of byte 0
  // The black king's code 11 fills the high half and the white rook's code 3 the low half: 11 * 16
  // + 3 = 0xB3.
  EXPECT_EQ(epd->board[0], 0xB3);
  EXPECT_EQ(EPDGetCP(epd, 0), epd::cp_wr);
  EXPECT_EQ(EPDGetCP(epd, 1), epd::cp_bk);
  // Square 2 lies in the next byte, so neither write may reach it.
  EXPECT_EQ(EPDGetCP(epd, 2), epd::cp_v0);
  EPDReleaseEPD(epd);
}

TEST(EpdRecords, OperandConstructors) {
  EovRecord* none = EPDNewEOV();
  EXPECT_EQ(none->eov_type, epd::eov_none);
  EXPECT_EQ(none->eov_text, nullptr);
  EovRecord* str = EPDCreateEOVStr("two words");
  EXPECT_EQ(str->eov_type, epd::eov_str);
  EXPECT_STREQ(str->eov_text, "two words");
  EovRecord* sym = EPDCreateEOVSym("e4");
  EXPECT_EQ(sym->eov_type, epd::eov_sym);
  EovRecord* num = EPDCreateEOVInt(-42);
  // Integers have no operand type of their own: the number becomes decimal text in a symbol.
  EXPECT_EQ(num->eov_type, epd::eov_sym);
  EXPECT_STREQ(num->eov_text, "-42");
  EPDReplaceEOVStr(num, "17");
  EXPECT_STREQ(num->eov_text, "17");
  // Replacing with null is allowed and leaves the operand without a text, as a new one is.
  EPDReplaceEOVStr(num, nullptr);
  EXPECT_EQ(num->eov_text, nullptr);
  for (EovRecord* eov : {none, str, sym, num}) EPDReleaseEOV(eov);
  // All three release functions accept null, so a caller can pass on a failed decode unchecked, as
  // the prefix test on hostile text does.
  EPDReleaseEOV(nullptr);
  EPDReleaseEOP(nullptr);
  EPDReleaseEPD(nullptr);
}

TEST(EpdRecords, LocateAndCount) {
  EpdRecord* epd = EPDNewEPD();
  EPDAppendEOP(epd, Operation("bm", {"e4", "d4"}));
  EPDAppendEOP(epd, Operation("id", {"x"}));
  EXPECT_EQ(EPDCountEOP(epd), 2);
  EopRecord* bm = EPDLocateEOP(epd, "bm");
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(EPDCountEOV(bm), 2);
  EXPECT_EQ(EPDLocateEOP(epd, "am"), nullptr);
  EXPECT_EQ(EPDLocateEOP(epd, "b"), nullptr);  // exact comparison
  EXPECT_NE(EPDLocateEOV(bm, "d4"), nullptr);
  // Operand texts are compared exactly as well: case matters, and "e" does not find "e4".
  EXPECT_EQ(EPDLocateEOV(bm, "D4"), nullptr);
  EXPECT_EQ(EPDLocateEOV(bm, "e"), nullptr);
  EPDReleaseEPD(epd);
}

TEST(EpdRecords, NormalizeSortsOperationsAndMoves) {
  EpdRecord* epd = EPDNewEPD();
  EPDAppendEOP(epd, Operation("id", {"x"}));
  EPDAppendEOP(epd, Operation("bm", {"Nf3", "e4", "d4"}));
  EPDAppendEOP(epd, Operation("acn", {"5"}));
  EPDAppendEOP(epd, Operation("pv", {"e4", "d5", "c4"}));  // variations keep their order
  EPDNormalize(epd);
  EXPECT_EQ(Opcodes(epd), "acn bm id pv");
  // Texts sort by character code, so the capital N (78) of "Nf3" comes before the small d (100) of
  // "d4".
  EXPECT_EQ(Operands(EPDLocateEOP(epd, "bm")), "Nf3 d4 e4");
  EXPECT_EQ(Operands(EPDLocateEOP(epd, "pv")), "e4 d5 c4");
  // The links both ways agree after sorting.
  EXPECT_STREQ(epd->tail_eop->opcode, "pv");
  // Opcodes walks the next links only, so a sort that forgot to relink prev would still pass the
  // check on order.
  EXPECT_STREQ(epd->tail_eop->prev->opcode, "id");
  EXPECT_EQ(epd->head_eop->prev, nullptr);
  EPDReleaseEPD(epd);
}

TEST(EpdRecords, NormalizeKeepsEqualOpcodesInOrder) {
  EpdRecord* epd = EPDNewEPD();
  EPDAppendEOP(epd, Operation("c0", {"first"}));
  // "a3" is a prefix of "a3x" and must sort ahead of it.
  EPDAppendEOP(epd, Operation("am", {"b3", "a3", "a3x"}));
  EPDAppendEOP(epd, Operation("c0", {"second"}));
  EPDNormalize(epd);
  EXPECT_EQ(Opcodes(epd), "am c0 c0");
  EXPECT_EQ(Operands(epd->head_eop), "a3 a3x b3");
  // The two c0 operations compare equal, so only their operands show whether the sort swapped
  // them.
  EXPECT_EQ(Operands(epd->head_eop->next), "first");
  EXPECT_EQ(Operands(epd->tail_eop), "second");
  EPDReleaseEPD(epd);
}

TEST(EpdRecords, DropRemovesOnlyTheFirstMatch) {
  EpdRecord* epd = EPDNewEPD();
  EPDAppendEOP(epd, Operation("c0", {"one"}));
  EPDAppendEOP(epd, Operation("id", {"x"}));
  EPDAppendEOP(epd, Operation("c0", {"two"}));
  EPDDropIfLocEOP(epd, "c0");
  EXPECT_EQ(Opcodes(epd), "id c0");
  EXPECT_EQ(Operands(EPDLocateEOP(epd, "c0")), "two");
  EPDDropIfLocEOP(epd, "c0");
  EPDDropIfLocEOP(epd, "c0");  // nothing left to drop
  EXPECT_EQ(Opcodes(epd), "id");
  // With a single operation left, head and tail must be the same node; a stale tail would break
  // the next append.
  EXPECT_EQ(epd->head_eop, epd->tail_eop);
  // Dropping the last operation has to clear both ends of the list.
  EPDDropIfLocEOP(epd, "id");
  EXPECT_EQ(epd->head_eop, nullptr);
  EXPECT_EQ(epd->tail_eop, nullptr);
  EPDReleaseEPD(epd);
}

TEST(EpdRecords, ClonesAreDeepCopies) {
  EpdRecord* epd = EPDDecode("4k3/8/8/8/8/8/8/4K3 b - - bm Kd7; c0 \"a comment\";");
  ASSERT_NE(epd, nullptr);
  // The base clone takes the board and the position fields but none of the operations; the full
  // clone takes both.
  EpdRecord* base = EPDCloneEPDBase(epd);
  EpdRecord* full = EPDCloneEPD(epd);
  EXPECT_EQ(EPDCountEOP(base), 0);
  EXPECT_EQ(std::memcmp(base->board, epd->board, 32), 0);
  EXPECT_EQ(base->actc, epd::c_b);
  // The change is made in the clone only. If the operand were shared, the original would encode
  // Kf7 too.
  EPDReplaceEOVStr(EPDLocateEOP(full, "bm")->head_eov, "Kf7");
  EXPECT_EQ(EPDEncode(epd), "4k3/8/8/8/8/8/8/4K3 b - - bm Kd7; c0 \"a comment\";");
  EXPECT_EQ(EPDEncode(full), "4k3/8/8/8/8/8/8/4K3 b - - bm Kf7; c0 \"a comment\";");
  // Empties the list but leaves the record usable, so it still encodes its four fields.
  EPDReleaseOperations(full);
  EXPECT_EQ(EPDCountEOP(full), 0);
  EXPECT_EQ(EPDEncode(full), "4k3/8/8/8/8/8/8/4K3 b - -");
  // Each record owns its memory, so all three are released; anything shared would be freed twice
  // here.
  for (EpdRecord* r : {epd, base, full}) EPDReleaseEPD(r);
}

TEST(EpdRecords, SetAndGenBasicWriteTheFourFields) {
  // The unpacked board has one entry per square, a1 = 0 to h8 = 63, unlike the 32 packed bytes in
  // a record.
  std::int16_t rb[64];
  for (auto& cp : rb) cp = epd::cp_v0;
  rb[0] = epd::cp_wk;
  rb[7] = epd::cp_bk;
  EXPECT_EQ(EPDGenBasic(rb, epd::c_w, 0, -1), "8/8/8/8/8/8/8/K6k w - -");
  // Square 20 is 2 * 8 + 4, which is e3. The fields are stored as given: the k right appears
  // although the black king stands on h1.
  EpdRecord* epd = EPDSet(rb, epd::c_b, epd::cf_bk, 20);
  EXPECT_EQ(EPDEncode(epd), "8/8/8/8/8/8/8/K6k b k e3");
  EPDReleaseEPD(epd);
}

TEST_F(EpdTest, CurrentPositionFromTheInitialArray) {
  EXPECT_EQ(EPDGenBasicCurrent(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(EPDFetchACTC(), epd::c_w);
  // All four castling rights are set, one bit each: 1 + 2 + 4 + 8 = 15.
  EXPECT_EQ(EPDFetchCAST(), 15);
  EXPECT_EQ(EPDFetchEPSQ(), -1);
  EXPECT_EQ(EPDFetchCP(4), epd::cp_wk);
  EXPECT_EQ(EPDFetchCP(60), epd::cp_bk);
  // Square 59 is 7 * 8 + 3, which is d8.
  EXPECT_EQ(EPDFetchBoard()[59], epd::cp_bq);
  EXPECT_EQ(epd::ese.wksq, 4);
  EXPECT_EQ(epd::ese.bksq, 60);
}

TEST_F(EpdTest, RealizeFindsTheKings) {
  EpdRecord* epd = EPDDecode("8/8/8/8/8/8/8/7k w - -");  // no white king
  ASSERT_NE(epd, nullptr);
  EPDRealize(epd);
  // The record is released before the checks, so the current position must not depend on it after
  // EPDRealize.
  EPDReleaseEPD(epd);
  EXPECT_EQ(epd::ese.wksq, -1);
  EXPECT_EQ(epd::ese.bksq, 7);
  EPDGenMoves();  // a side without a king still moves its other pieces safely
  EXPECT_EQ(EPDFetchMoveCount(), 0);
  EXPECT_EQ(RoundTrip(EPDGenBasicCurrent()), "8/8/8/8/8/8/8/7k w - -");
}

}  // namespace
