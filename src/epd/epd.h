// The EPD toolkit: records of Extended Position Description text, their
// decoding and encoding, a small mailbox board of its own with a move
// generator, SAN output and a forgiving SAN reader, and file utilities that
// normalise, repair, purge and score files of EPD records.
//
// The toolkit shares nothing with the engine's bitboards; the command bridge
// (epdglue.h) is the only place where the two meet.  Routines carry the EPD
// prefix; the toolkit's codes, tables and state live in namespace epd under
// short lower-case names.
#ifndef PELLIK_EPD_EPD_H
#define PELLIK_EPD_EPD_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Records.  Every string and sub-record is owned by the record that links it;
// releasing a record releases everything below it.

// One operand value of an operation.
struct EovRecord {
  std::int16_t eov_type;  // eov_none, eov_str (quoted) or eov_sym (bare)
  char* eov_text;         // owned; may be absent
  EovRecord* prev;
  EovRecord* next;
};

// One operation: an opcode and its operands, in order.
struct EopRecord {
  char* opcode;  // owned; absent only in a fresh EPDNewEOP()
  EovRecord* head_eov;
  EovRecord* tail_eov;
  EopRecord* prev;
  EopRecord* next;
};

// One EPD line: the four data fields and the operations.  The board packs
// 64 colour-piece codes into half-bytes: byte k holds square 2k in its low
// half and square 2k + 1 in its high half.
struct EpdRecord {
  std::uint8_t board[32];
  std::int16_t actc;  // side to move (colour code)
  std::int16_t cast;  // castling availability bits
  std::int16_t epsq;  // en-passant target square or -1
  EopRecord* head_eop;
  EopRecord* tail_eop;
};

// One generated move of the toolkit's own generator.
struct EpdMove {
  std::uint16_t flags;  // epd::mf_* bits
  std::int16_t frsq;    // origin square
  std::int16_t tosq;    // destination square
  std::int16_t frcp;    // moving colour-piece
  std::int16_t tocp;    // colour-piece on the destination before the move
  std::int16_t scmv;    // special move code
};

// The environment of the current position.
struct EpdEnvironment {
  std::int16_t actc;
  std::int16_t cast;
  std::int16_t epsq;
  std::int16_t wksq;  // white king square or -1
  std::int16_t bksq;  // black king square or -1
};

// The move list of one ply of the move tree.
struct EpdTreeStackEntry {
  std::int16_t count;  // number of moves in the list
  EpdMove* base;       // first move of the list
  EpdMove* curr;       // the move being executed from this list
  std::int16_t blk;    // tree block holding the list
};

// A notation style: one value per slot; all zero is canonical SAN.
using EpdStyle = std::array<std::int16_t, 12>;

// Statistics of a scored file of analysed records.
struct EpdScoreStats {
  int acn_valid;  // every scored record so far had an acn operand
  int acs_valid;  // every scored record so far had an acs operand
  long total_count, solve_count, unsol_count;
  long total_acn, solve_acn, unsol_acn;
  long total_acs, solve_acs, unsol_acs;
};

namespace epd {

// ---------------------------------------------------------------------------
// Codes (all kept in 16-bit signed integers).

// colours
inline constexpr std::int16_t c_w = 0, c_b = 1, c_v = 2, c_x = 3;
// pieces
inline constexpr std::int16_t p_p = 0, p_n = 1, p_b = 2, p_r = 3, p_q = 4, p_k = 5, p_v = 6, p_x = 7;
// colour-pieces
inline constexpr std::int16_t cp_wp = 0, cp_wn = 1, cp_wb = 2, cp_wr = 3, cp_wq = 4, cp_wk = 5;
inline constexpr std::int16_t cp_bp = 6, cp_bn = 7, cp_bb = 8, cp_br = 9, cp_bq = 10, cp_bk = 11;
inline constexpr std::int16_t cp_v0 = 12, cp_x0 = 13;
// castling availability bits
inline constexpr std::int16_t cf_wk = 1, cf_wq = 2, cf_bk = 4, cf_bq = 8;
// special moves
inline constexpr std::int16_t scmv_reg = 0, scmv_epc = 1, scmv_ccs = 2, scmv_cqs = 3;
inline constexpr std::int16_t scmv_ppn = 4, scmv_ppb = 5, scmv_ppr = 6, scmv_ppq = 7;
// operand types
inline constexpr std::int16_t eov_none = -1, eov_str = 0, eov_sym = 1;
// squares the castling code needs
inline constexpr std::int16_t sq_nil = -1;
inline constexpr std::int16_t sq_a1 = 0, sq_b1 = 1, sq_c1 = 2, sq_d1 = 3, sq_e1 = 4, sq_f1 = 5, sq_g1 = 6,
                              sq_h1 = 7;
inline constexpr std::int16_t sq_a8 = 56, sq_b8 = 57, sq_c8 = 58, sq_d8 = 59, sq_e8 = 60, sq_f8 = 61,
                              sq_g8 = 62, sq_h8 = 63;

// move flags
inline constexpr std::uint16_t mf_ill = 0x01;    // leaves the mover's king attacked
inline constexpr std::uint16_t mf_chk = 0x02;    // gives check
inline constexpr std::uint16_t mf_chmt = 0x04;   // checkmate
inline constexpr std::uint16_t mf_draw = 0x08;   // draw
inline constexpr std::uint16_t mf_exec = 0x10;   // has been executed
inline constexpr std::uint16_t mf_sanf = 0x40;   // SAN needs the origin file
inline constexpr std::uint16_t mf_sanr = 0x80;   // SAN needs the origin rank
inline constexpr std::uint16_t mf_stmt = 0x100;  // stalemate (always with mf_draw)

// ---------------------------------------------------------------------------
// Capacities.

inline constexpr int tree_block = 8192;     // moves in one block of the move tree
inline constexpr int list_bound = 64 * 27;  // no position has more pseudo-legal moves
inline constexpr int stack_size = 512;      // saved tree and environment entries
inline constexpr int ply_limit = 511;       // most moves executed from the root
inline constexpr int line_limit = 4095;     // longest input line, line end included
inline constexpr int san_size = 16;         // SAN text, terminator included
inline constexpr int style_slots = 12;
inline constexpr int sostr_count = 50;

// ---------------------------------------------------------------------------
// Character and conversion tables.

inline constexpr char asccv[2] = {'w', 'b'};
inline constexpr char ascpv[6] = {'P', 'N', 'B', 'R', 'Q', 'K'};
inline constexpr char ascrv[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
inline constexpr char ascfv[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};

inline constexpr std::int16_t cv_c_cpv[16] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3};
inline constexpr std::int16_t cv_p_cpv[16] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7};
inline constexpr std::int16_t cv_cp_c_pv[2][6] = {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}};
inline constexpr std::int16_t inv_cv[2] = {1, 0};
inline constexpr std::int16_t cv_p_scmvv[8] = {-1, -1, -1, -1, 1, 2, 3, 4};

// Direction offsets: east, north, west, south, the four diagonals (north-east,
// north-west, south-west, south-east), then the eight knight jumps; dvv on the
// 64-square board and xdvv on the 16 x 16 extended board.
inline constexpr std::int16_t dvv[16] = {1, 8, -1, -8, 9, 7, -9, -7, 10, 17, 15, 6, -10, -17, -15, -6};
inline constexpr std::int16_t xdvv[16] = {1,  16, -1, -16, 17,  15,  -17, -15,
                                          18, 33, 31, 14,  -18, -33, -31, -14};

// Index of a square on the extended board.
constexpr int XIndex(int sq) { return ((sq >> 3) + 4) * 16 + (sq & 7) + 4; }

// The extended board: vacant on the 64 real squares, extra everywhere else,
// so that four steps in any direction from a real square stay inside it.
constexpr std::array<std::int16_t, 256> MakeExtendedBoard() {
  std::array<std::int16_t, 256> x{};
  for (auto& e : x) e = cp_x0;
  for (int sq = 0; sq < 64; sq++) x[XIndex(sq)] = cp_v0;
  return x;
}
inline constexpr std::array<std::int16_t, 256> xb = MakeExtendedBoard();

// The standard opcodes; the indices are fixed.
// clang-format off
inline constexpr const char* epdsostrv[sostr_count] = {
    "acn",         "acs",        "am",         "bm",          "c0",     "c1",     "c2",
    "c3",          "c4",         "c5",         "c6",          "c7",     "c8",     "c9",
    "cc",          "ce",         "dm",         "draw_accept", "draw_claim", "draw_offer",
    "draw_reject", "eco",        "fmvn",       "hmvc",        "id",     "nic",    "noop",
    "pm",          "ptp",        "pv",         "rc",          "refcom", "refreq", "resign",
    "sm",          "sv",         "tcgs",       "tcri",        "tcsi",   "ts",     "v0",
    "v1",          "v2",         "v3",         "v4",          "v5",     "v6",     "v7",
    "v8",          "v9"};
// clang-format on

// ---------------------------------------------------------------------------
// State (defined in globals.cpp).

extern std::int16_t board[64];   // the current position: cp per square
extern EpdEnvironment ese;       // and its environment
extern std::int16_t ret_rb[64];  // the copy handed out by EPDFetchBoard

// The move tree: blocks of tree_block moves; the moves of each ply follow the
// moves of the ply below in the same block, or start a fresh block when the
// rest of the block could not hold a complete list.  Blocks never move, so a
// pointer to a generated move stays valid while the tree lives.
extern std::vector<std::vector<EpdMove>> treeblocks;
extern EpdTreeStackEntry tse;                // the current move list
extern std::vector<EpdTreeStackEntry> tses;  // saved lists, one per executed move
extern std::vector<EpdEnvironment> eses;     // saved environments, one per executed move
extern std::vector<EpdMove> mves;            // the executed moves themselves
extern std::int16_t ply;                     // moves executed from the root

extern std::vector<std::string> tkns;  // tokens of the last EPDTokenize

extern char lsan[san_size];  // SAN being written
extern int lsani;            // its length so far

}  // namespace epd

// ---------------------------------------------------------------------------
// Memory, strings and fatal errors.

void* EPDMemoryGrab(std::size_t size);
void EPDMemoryFree(void* p);
char* EPDStringGrab(const char* s);
char* EPDStringAppendChar(char* s, char c);
char* EPDStringAppendStr(char* s, const char* t);
[[noreturn]] void EPDFatal(const char* text);
[[noreturn]] void EPDSwitchFault(const char* text);

// ---------------------------------------------------------------------------
// Tokenizer and character helpers.

void EPDTokenize(const char* text);
std::int16_t EPDTokenCount();
const char* EPDTokenFetch(int n);

int EPDCICharEqual(char a, char b);
int EPDCheckPiece(char c);
int EPDEvaluatePiece(char c);
int EPDCheckColor(char c);
int EPDEvaluateColor(char c);
int EPDCheckRank(char c);
int EPDEvaluateRank(char c);
int EPDCheckFile(char c);
int EPDEvaluateFile(char c);
std::int16_t EPDPieceFromCP(std::int16_t cp);

// ---------------------------------------------------------------------------
// Building, searching, cloning and releasing records.

EovRecord* EPDNewEOV();
EovRecord* EPDCreateEOVStr(const char* text);
EovRecord* EPDCreateEOVSym(const char* text);
EovRecord* EPDCreateEOVInt(long n);
EopRecord* EPDNewEOP();
EopRecord* EPDCreateEOP(const char* opcode);
EpdRecord* EPDNewEPD();

void EPDAppendEOV(EopRecord* eop, EovRecord* eov);
void EPDAppendEOP(EpdRecord* epd, EopRecord* eop);
EovRecord* EPDLocateEOV(const EopRecord* eop, const char* text);
EopRecord* EPDLocateEOP(const EpdRecord* epd, const char* opcode);
std::int16_t EPDCountEOV(const EopRecord* eop);
std::int16_t EPDCountEOP(const EpdRecord* epd);
void EPDReplaceEOVStr(EovRecord* eov, const char* text);
void EPDDropIfLocEOP(EpdRecord* epd, const char* opcode);

void EPDReleaseEOV(EovRecord* eov);
void EPDReleaseEOP(EopRecord* eop);
void EPDReleaseOperations(EpdRecord* epd);
void EPDReleaseEPD(EpdRecord* epd);

EovRecord* EPDCloneEOV(const EovRecord* eov);
EopRecord* EPDCloneEOP(const EopRecord* eop);
EpdRecord* EPDCloneEPDBase(const EpdRecord* epd);
EpdRecord* EPDCloneEPD(const EpdRecord* epd);

void EPDNormalize(EpdRecord* epd);

// The colour-piece on a square of a record's packed board, and storing one.
std::int16_t EPDGetCP(const EpdRecord* epd, int sq);
void EPDPutCP(EpdRecord* epd, int sq, std::int16_t cp);

// ---------------------------------------------------------------------------
// Text decoding and encoding; the current position.

EpdRecord* EPDDecode(const char* text);
std::string EPDEncode(EpdRecord* epd);
EpdRecord* EPDSet(const std::int16_t* rbp, std::int16_t actc, std::int16_t cast, std::int16_t epsq);
std::string EPDGenBasic(const std::int16_t* rbp, std::int16_t actc, std::int16_t cast, std::int16_t epsq);
std::string EPDGenBasicCurrent();
void EPDRealize(const EpdRecord* epd);
void EPDSetCurrentPosition(const std::int16_t* rbp, std::int16_t actc, std::int16_t cast, std::int16_t epsq);
void EPDInitArray();
std::int16_t EPDFetchACTC();
std::int16_t EPDFetchCAST();
std::int16_t EPDFetchEPSQ();
const std::int16_t* EPDFetchBoard();
std::int16_t EPDFetchCP(int sq);

// ---------------------------------------------------------------------------
// Board, move generation, execution, SAN.

void EPDInit();
void EPDTerm();

void EPDGeneratePL();
void EPDGenClean();
void EPDMLScanMate();
void EPDGenMoves();
int EPDAttack(std::int16_t c, std::int16_t sq);
int EPDInCheck();  // the side to move is in check
std::int16_t EPDFetchMoveCount();
EpdMove* EPDFetchMove(int n);  // move n of the current list, or absent

void EPDExecute(EpdMove* move);
void EPDExecuteUpdate(const EpdMove* move);
void EPDRetractUpdate();
void EPDRetractAll();
void EPDSetMoveFlags(EpdMove* move);
EpdMove* EPDFindMove(const EpdMove* move);  // the equal entry of the current list
std::int64_t EPDEnumerate(int depth);

void EPDSANEncode(const EpdMove* move, char (&san)[epd::san_size]);
void EPDSANEncodeAux(const EpdMove* move, char (&san)[epd::san_size], const EpdStyle& style);
EpdMove* EPDSANDecodeAux(const char* text, int strict);
EpdMove* EPDSANDecodeFlex(const char* text);

// ---------------------------------------------------------------------------
// File utilities.  Each returns 1 on success, 0 on failure and prints nothing.

// Reads one line (line end kept) of at most line_limit characters.  Returns 1
// for a line, 0 at the end of the file, -1 for a line that is too long or
// holds a NUL byte (the rest of such a line is left unread).
int EPDReadLine(std::FILE* fp, std::string& line);

// Opens a file of records for reading; nullptr when it cannot be opened or
// is a folder.
std::FILE* EPDOpenInput(const char* file);

// 1 when both names lead to one existing file (the same name, another path to
// it, a link), else 0.  A routine that wrote its output over its own input
// would empty the input before reading it, so the two-file routines refuse.
int EPDSameFile(const char* file1, const char* file2);

// The two-file routines write file2 whole or not at all (common/wholefile.h):
// after a failure it is as it was.
int EPDNormalizeFile(const char* file1, const char* file2);
int EPDRepairFile(const char* file1, const char* file2);
int EPDPurgeOpFile(const char* opcode, const char* file1, const char* file2);
int EPDScoreFile(const char* file, EpdScoreStats* stats);
void EPDRepairEPD(EpdRecord* epd);
void EPDRepairVariation(EopRecord* eop);

#endif  // PELLIK_EPD_EPD_H
