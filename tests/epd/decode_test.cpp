// Reading EPD text into records and writing it back in canonical form.
#include "common/cases.h"
#include "epd_support.h"

namespace {

using epdtest::RoundTrip;

// Checks the EPD reader and writer from both sides. Table rows pair an input text with the text
// expected back, and RoundTrip decodes, encodes and returns "<invalid>" when decoding fails, so
// one test body serves accepted and rejected input alike. Two further tests look at the record
// between those steps: the fields and operand lists a decode leaves behind, and the order an
// encode imposes on a record put together by hand. EPDInit is not called here, since the tests
// handle records and never make a position current.
struct Case {
  const char* name;
  const char* text;
  const char* expected;  // canonical text, or "<invalid>"
};
// GoogleTest finds this overload through the namespace of Case and uses it when it reports a
// parameter; without it a failing row would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << Quoted(c.text) << " gives " << Quoted(c.expected); }

class DecodeEncode : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeEncode, GivesTheCanonicalText) {
  // The comparison is on the whole text, so a stray blank, a lost quote or a different order of
  // operations fails the row. A rejected row passes only if decoding returned null.
  EXPECT_EQ(RoundTrip(GetParam().text), GetParam().expected) << "input: " << GetParam().text;
}

// Rows with two equal texts are canonical already; the others show what is changed. The side
// letter and the en passant square go to lower case, operations are ordered by opcode, bm operands
// by their text, and the line end is dropped. Empty squares are added up along the rank: "44"
// becomes 8 and "K111111k" becomes K6k. Moves are not tested against the board: bm e4 is accepted
// with nothing but two kings on it.
INSTANTIATE_TEST_SUITE_P(
    Accepted, DecodeEncode,
    ::testing::Values(
        Case{"kings_only", "8/8/8/8/8/8/8/K6k w - -", "8/8/8/8/8/8/8/K6k w - -"},
        Case{"side_in_capitals", "8/8/8/8/8/8/8/K6k W - - noop;", "8/8/8/8/8/8/8/K6k w - - noop;"},
        Case{"operations_sorted", "8/8/8/8/8/8/8/K6k w - - id x; bm e4;",
             "8/8/8/8/8/8/8/K6k w - - bm e4; id x;"},
        Case{"en_passant_in_capitals", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq E3 bm e5;",
             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 bm e5;"},
        Case{"black_castling", "r3k2r/8/8/8/8/8/8/4K3 b kq -", "r3k2r/8/8/8/8/8/8/4K3 b kq -"},
        Case{"white_queen_side", "4k3/8/8/8/8/8/8/R3K3 w Q -", "4k3/8/8/8/8/8/8/R3K3 w Q -"},
        Case{"all_castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
        // Digits may be split; they are joined again.
        Case{"split_digits", "44/8/8/8/8/8/8/K6k w - -", "8/8/8/8/8/8/8/K6k w - -"},
        Case{"single_digits", "8/8/8/8/8/8/8/K111111k w - -", "8/8/8/8/8/8/8/K6k w - -"},
        // Leading and repeated white space, a line end, a carriage return.
        Case{"white_space", "  \t8/8/8/8/8/8/8/K6k   w\t-  -  \n", "8/8/8/8/8/8/8/K6k w - -"},
        Case{"carriage_return", "8/8/8/8/8/8/8/K6k w - - bm Ka2;\r\n", "8/8/8/8/8/8/8/K6k w - - bm Ka2;"},
        // Strings keep their blanks; symbols may hold quotes after the first character.
        Case{"string_with_blanks", "8/8/8/8/8/8/8/K6k w - - c0 \"two  words\";",
             "8/8/8/8/8/8/8/K6k w - - c0 \"two  words\";"},
        Case{"quote_inside_symbol", "8/8/8/8/8/8/8/K6k w - - c0 a\"b;", "8/8/8/8/8/8/8/K6k w - - c0 a\"b;"},
        Case{"empty_string", "8/8/8/8/8/8/8/K6k w - - c0 \"\";", "8/8/8/8/8/8/8/K6k w - - c0 \"\";"},
        Case{"semicolon_in_string", "8/8/8/8/8/8/8/K6k w - - c0 \"a;b\" x;",
             "8/8/8/8/8/8/8/K6k w - - c0 \"a;b\" x;"},
        // Operations without operands, and without a blank before ';'.
        Case{"operations_without_operands", "8/8/8/8/8/8/8/K6k w - - noop ; draw_offer;",
             "8/8/8/8/8/8/8/K6k w - - draw_offer; noop;"},
        Case{"operands_sorted", "8/8/8/8/8/8/8/K6k w - - bm Kb2 Ka2 Kb1;",
             "8/8/8/8/8/8/8/K6k w - - bm Ka2 Kb1 Kb2;"},
        Case{"negative_operand", "8/8/8/8/8/8/8/K6k w - - acn -5; acs 0;",
             "8/8/8/8/8/8/8/K6k w - - acn -5; acs 0;"}),
    CaseName());

// One error anywhere rejects the whole text; no partial record comes back. A rank must hold
// exactly eight squares when its '/' or the end of the field is reached: "72" and "54" add up to
// 9, "7/" is one short, and a final "K6" gives 1 + 6 = 7. Castling letters must keep the order
// KQkq, so "QK" fails although both letters are known. Move counters as in FEN are not accepted
// after the en passant field.
INSTANTIATE_TEST_SUITE_P(
    Rejected, DecodeEncode,
    ::testing::Values(Case{"empty", "", "<invalid>"}, Case{"blank_line", "   \n", "<invalid>"},
                      // Placement: nine files, early separator, incomplete final rank, too few ranks.
                      Case{"nine_files", "ppppppppp/8/8/8/8/8/8/K6k w - -", "<invalid>"},
                      Case{"seven_and_two_squares", "72/8/8/8/8/8/8/K6k w - -", "<invalid>"},
                      Case{"five_and_four_squares", "54/8/8/8/8/8/8/K6k w - -", "<invalid>"},
                      Case{"short_first_rank", "7/8/8/8/8/8/8/K6k w - -", "<invalid>"},
                      Case{"incomplete_last_rank", "8/8/8/8/8/8/8/K6 w - -", "<invalid>"},
                      Case{"seven_ranks", "8/8/8/8/8/8/8 w - -", "<invalid>"},
                      Case{"trailing_separator", "8/8/8/8/8/8/8/K6k/ w - -", "<invalid>"},
                      Case{"nine_ranks", "8/8/8/8/8/8/8/K6k/8 w - -", "<invalid>"},
                      Case{"digit_zero", "8/8/8/8/8/8/8/K0k6 w - -", "<invalid>"},
                      Case{"overfull_last_rank", "8/8/8/8/8/8/8/K6k9 w - -", "<invalid>"},
                      Case{"unknown_piece", "8/8/8/8/8/8/8/X6k w - -", "<invalid>"},
                      Case{"placement_alone", "8/8/8/8/8/8/8/K6k", "<invalid>"},
                      // Side to move.
                      Case{"unknown_side", "8/8/8/8/8/8/8/K6k x - -", "<invalid>"},
                      Case{"two_sides", "8/8/8/8/8/8/8/K6k wb - -", "<invalid>"},
                      Case{"no_castling_field", "8/8/8/8/8/8/8/K6k w", "<invalid>"},
                      // Castling: order and case are fixed; the field may not end the text.
                      Case{"black_castling_reversed", "r3k2r/8/8/8/8/8/8/4K3 b qk -", "<invalid>"},
                      Case{"white_castling_reversed", "r3k2r/8/8/8/8/8/8/R3K2R w QK -", "<invalid>"},
                      Case{"castling_mixed_order", "r3k2r/8/8/8/8/8/8/R3K2R w kQ -", "<invalid>"},
                      Case{"castling_ends_the_text", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq", "<invalid>"},
                      Case{"castling_repeated", "r3k2r/8/8/8/8/8/8/R3K2R w KQkqK -", "<invalid>"},
                      Case{"no_en_passant_field", "8/8/8/8/8/8/8/K6k w -", "<invalid>"},
                      // En passant.
                      Case{"en_passant_rank_nine", "8/8/8/8/8/8/8/K6k w - e9", "<invalid>"},
                      Case{"en_passant_file_i", "8/8/8/8/8/8/8/K6k w - i3", "<invalid>"},
                      Case{"en_passant_without_rank", "8/8/8/8/8/8/8/K6k w - e", "<invalid>"},
                      Case{"en_passant_trailing", "8/8/8/8/8/8/8/K6k w - e3x", "<invalid>"},
                      // Operations: the closing ';' and the closing quote are required.
                      Case{"missing_semicolon", "8/8/8/8/8/8/8/K6k w - - bm e4", "<invalid>"},
                      Case{"missing_semicolon_after_blank", "8/8/8/8/8/8/8/K6k w - - bm e4 ", "<invalid>"},
                      Case{"operation_without_semicolon", "8/8/8/8/8/8/8/K6k w - - noop", "<invalid>"},
                      Case{"last_opcode_without_semicolon", "8/8/8/8/8/8/8/K6k w - - bm e4; id", "<invalid>"},
                      Case{"unclosed_string", "8/8/8/8/8/8/8/K6k w - - c0 \"unclosed;", "<invalid>"},
                      Case{"second_string_unclosed", "8/8/8/8/8/8/8/K6k w - - c0 \"a\" \"b;", "<invalid>"},
                      Case{"lone_semicolon", "8/8/8/8/8/8/8/K6k w - - ;", "<invalid>"},
                      Case{"opcode_starting_with_dash", "8/8/8/8/8/8/8/K6k w - - -x y;", "<invalid>"},
                      Case{"move_counters", "8/8/8/8/8/8/8/K6k w - - 0 1", "<invalid>"}),
    CaseName());

// The position after 1. e4 is used with reduced castling rights, so that side, castling and en
// passant each hold something other than White to move, "KQkq" or "-".
TEST(EpdDecode, DecodedFieldsAndOperands) {
  EpdRecord* epd =
      EPDDecode("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b Kq e3 id \"my id\"; pv e5 Nf3;");
  ASSERT_NE(epd, nullptr);
  EXPECT_EQ(epd->actc, epd::c_b);
  // Castling rights are separate bits: "Kq" sets White's king side and Black's queen side and must
  // leave the other two clear.
  EXPECT_EQ(epd->cast, epd::cf_wk | epd::cf_bq);
  // Squares are numbered along the ranks from a1 = 0, that is 8 * (rank - 1) + file with file a as
  // 0: e3 is 8 * 2 + 4 = 20, and d8 is 8 * 7 + 3 = 59.
  EXPECT_EQ(epd->epsq, 20);
  EXPECT_EQ(EPDGetCP(epd, 28), epd::cp_wp);  // e4
  EXPECT_EQ(EPDGetCP(epd, 12), epd::cp_v0);  // e2
  EXPECT_EQ(EPDGetCP(epd, 59), epd::cp_bq);  // d8
  EopRecord* id = EPDLocateEOP(epd, "id");
  ASSERT_NE(id, nullptr);
  // The quotes are not part of the stored text; the operand's type is what records that it was a
  // string, so both have to be right for it to be written back with its quotes.
  EXPECT_EQ(id->head_eov->eov_type, epd::eov_str);
  EXPECT_STREQ(id->head_eov->eov_text, "my id");
  EopRecord* pv = EPDLocateEOP(epd, "pv");
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(EPDCountEOV(pv), 2);
  EXPECT_EQ(pv->head_eov->eov_type, epd::eov_sym);
  // The operands of pv are a line of play, so after decoding they must stand as written. Sorted by
  // character code, "Nf3" would come before "e5" and the tail would be e5.
  EXPECT_STREQ(pv->tail_eov->eov_text, "Nf3");
  EPDReleaseEPD(epd);
}

// Records built through the create and append calls have not been through the decoder, so this
// shows that the ordering is also done when encoding.
TEST(EpdDecode, EncodeWritesCanonicalEvenWhenTheRecordWasBuiltByHand) {
  EpdRecord* epd = EPDDecode("8/8/8/8/8/8/8/K6k w - -");
  ASSERT_NE(epd, nullptr);
  EopRecord* bm = EPDCreateEOP("bm");
  // Operands go in as Kb2, Ka2 and, further down, operations as c0, bm: both lists are
  // deliberately the reverse of the canonical order.
  EPDAppendEOV(bm, EPDCreateEOVSym("Kb2"));
  EPDAppendEOV(bm, EPDCreateEOVSym("Ka2"));
  EopRecord* c0 = EPDCreateEOP("c0");
  EPDAppendEOV(c0, EPDCreateEOVStr("note"));
  EPDAppendEOP(epd, c0);
  EPDAppendEOP(epd, bm);
  // Encoding sorts the record's own lists rather than a copy, so a caller holding on to head_eop
  // from before the call may find another operation at the head afterwards.
  EXPECT_EQ(EPDEncode(epd), "8/8/8/8/8/8/8/K6k w - - bm Ka2 Kb2; c0 \"note\";");
  // The record itself is left in canonical order.
  EXPECT_STREQ(epd->head_eop->opcode, "bm");
  // Only the record is released: the operations and operands were handed over to it when they were
  // appended.
  EPDReleaseEPD(epd);
}

}  // namespace
