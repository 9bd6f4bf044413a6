// The values of the evaluation's table a fit may change, and the table
// written out as C++.
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/game.h"
#include "evaluate/evaluate.h"
#include "tuner.h"

namespace {
// Every field of the table, in its order, for writing it out.
struct Field {
  const char* name;
  std::size_t offset;
  int count;  // ints
  int rows;   // 1, or the rows of a two-dimensional field
};
constexpr int Ints(std::size_t bytes) { return static_cast<int>(bytes / sizeof(int)); }
#define PELLIK_FIELD(f) \
  Field { #f, offsetof(EvalWeights, f), Ints(sizeof(EvalWeights::f)), 1 }
constexpr Field fields[] = {
    PELLIK_FIELD(pawn),
    PELLIK_FIELD(knight),
    PELLIK_FIELD(bishop),
    PELLIK_FIELD(rook),
    PELLIK_FIELD(queen),
    PELLIK_FIELD(end_game_pieces),
    PELLIK_FIELD(opening_moves),
    Field{"pawn_advance", offsetof(EvalWeights, pawn_advance), 24, 3},
    PELLIK_FIELD(pawn_storm),
    PELLIK_FIELD(isolated),
    PELLIK_FIELD(pawn_ram),
    PELLIK_FIELD(connected_passer),
    PELLIK_FIELD(passed_rank),
    PELLIK_FIELD(backward_1),
    PELLIK_FIELD(backward_2),
    PELLIK_FIELD(backward_open_1),
    PELLIK_FIELD(backward_open_2),
    PELLIK_FIELD(supported_passer),
    PELLIK_FIELD(outside_passed),
    PELLIK_FIELD(knight_value_w),
    PELLIK_FIELD(knight_value_b),
    PELLIK_FIELD(bishop_value_w),
    PELLIK_FIELD(bishop_value_b),
    PELLIK_FIELD(queen_value_w),
    PELLIK_FIELD(queen_value_b),
    PELLIK_FIELD(king_value_w),
    PELLIK_FIELD(king_value_b),
    PELLIK_FIELD(king_no_flight),
    PELLIK_FIELD(safety_pieces),
    PELLIK_FIELD(safety_offset),
    PELLIK_FIELD(safety_target),
    PELLIK_FIELD(safety_margin),
    PELLIK_FIELD(shelter_centre),
    PELLIK_FIELD(shelter_centre_open),
    PELLIK_FIELD(shelter_a),
    PELLIK_FIELD(shelter_b),
    PELLIK_FIELD(shelter_c),
    PELLIK_FIELD(shelter_storm_3),
    PELLIK_FIELD(shelter_storm_4),
    PELLIK_FIELD(shelter_c_f_file),
    PELLIK_FIELD(shelter_rank_step),
    PELLIK_FIELD(shelter_corner),
    PELLIK_FIELD(knight_outpost),
    PELLIK_FIELD(knight_tropism),
    PELLIK_FIELD(bishop_mobility),
    PELLIK_FIELD(bishop_base),
    PELLIK_FIELD(bishop_trapped),
    PELLIK_FIELD(bishop_fianchetto),
    PELLIK_FIELD(bishop_pair),
    PELLIK_FIELD(rook_mobility),
    PELLIK_FIELD(rook_open),
    PELLIK_FIELD(rook_open_doubled),
    PELLIK_FIELD(rook_closed),
    PELLIK_FIELD(rook_no_open_reach),
    PELLIK_FIELD(rook_behind_passer),
    PELLIK_FIELD(rook_tropism),
    PELLIK_FIELD(rook_seventh),
    PELLIK_FIELD(rook_seventh_doubled),
    PELLIK_FIELD(queen_attack),
    PELLIK_FIELD(queen_mobility),
    PELLIK_FIELD(queen_base),
    PELLIK_FIELD(queen_seventh),
    PELLIK_FIELD(queen_tropism),
    PELLIK_FIELD(queen_tropism_file),
    PELLIK_FIELD(queen_tropism_rank),
    PELLIK_FIELD(blocked_c_pawn),
    PELLIK_FIELD(minor_at_home),
    PELLIK_FIELD(early_queen),
    PELLIK_FIELD(blocked_centre_pawn),
    PELLIK_FIELD(unmoved_centre_pawn),
    PELLIK_FIELD(bishop_shut_in),
    PELLIK_FIELD(castle_margin),
    PELLIK_FIELD(castle_wrong_wing),
    PELLIK_FIELD(castle_lost),
    PELLIK_FIELD(not_castled),
    PELLIK_FIELD(wasted_move),
    PELLIK_FIELD(trade_threshold),
    PELLIK_FIELD(trade_pieces_ahead),
    PELLIK_FIELD(trade_pawns_behind),
    PELLIK_FIELD(trade_pieces_behind),
    PELLIK_FIELD(opposite_bishops_scale),
};
#undef PELLIK_FIELD

constexpr int FieldInts() {
  int n = 0;
  for (const Field& f : fields) n += f.count;
  return n;
}
static_assert(FieldInts() == Ints(sizeof(EvalWeights)), "every field of the table is listed");

int Slot(std::size_t offset, int index = 0) { return Ints(offset) + index; }

// A value and its range: the step measures the slope, the range keeps the
// value meaningful (a penalty stays a penalty, a count fits its byte).
Parameter Scalar(const char* name, std::size_t offset, int low, int high, int step) {
  Parameter p;
  p.name = name;
  p.slots = {Slot(offset)};
  p.low = low;
  p.high = high;
  p.step = step;
  p.prepare = 0;
  p.phase = -1;
  p.piece = 0;
  p.square = -1;
  p.end_game_only = 0;
  return p;
}

const char* const square_names[64] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8"};

// A piece-square value for White's square s and Black's mirrored square,
// the same on both wings (s and its mirror across the board's middle file),
// as the design's tables are: half as many values to fit.
void PieceSquares(std::vector<Parameter>& list, const char* name, std::size_t white, std::size_t black,
                  int piece, int end_game_only) {
  for (int s = 0; s < 64; s++) {
    if ((s & 7) > 3) continue;
    Parameter p = Scalar(name, white, -400, 400, 10);
    p.name = std::string(name) + "[" + square_names[s] + "]";
    p.slots = {Slot(white, s), Slot(white, s ^ 7), Slot(black, s ^ 56), Slot(black, s ^ 63)};
    p.piece = piece;
    p.square = s;
    p.end_game_only = end_game_only;
    list.push_back(p);
  }
}

#define PELLIK_AT(f) #f, offsetof(EvalWeights, f)
}  // namespace

std::vector<Parameter> Parameters() {
  std::vector<Parameter> list;
  // Material; the pawn stays 1000, the unit of every other value.
  list.push_back(Scalar(PELLIK_AT(knight), 2000, 5000, 20));
  list.push_back(Scalar(PELLIK_AT(bishop), 2000, 5000, 20));
  list.push_back(Scalar(PELLIK_AT(rook), 3500, 7500, 20));
  list.push_back(Scalar(PELLIK_AT(queen), 7000, 14000, 20));
  // Pawn advancement by phase and file.
  for (int phase = 0; phase < 3; phase++)
    for (int f = 0; f < 8; f++) {
      Parameter p = Scalar("pawn_advance", offsetof(EvalWeights, pawn_advance), -150, 150, 5);
      p.name = "pawn_advance[" + std::to_string(phase) + "][" + std::to_string(f) + "]";
      p.slots = {Slot(offsetof(EvalWeights, pawn_advance), phase * 8 + f)};
      p.prepare = 1;
      p.phase = phase;
      list.push_back(p);
    }
  {
    Parameter p = Scalar(PELLIK_AT(pawn_storm), 0, 150, 5);
    p.prepare = 1;
    list.push_back(p);
  }
  // Pawn structure.
  for (int i = 1; i <= 8; i++) {
    Parameter p = Scalar("isolated", offsetof(EvalWeights, isolated), 0, 3000, 10);
    p.name = "isolated[" + std::to_string(i) + "]";
    p.slots = {Slot(offsetof(EvalWeights, isolated), i)};
    list.push_back(p);
  }
  for (int i = 1; i <= 8; i++) {
    Parameter p = Scalar("pawn_ram", offsetof(EvalWeights, pawn_ram), -1000, 3000, 10);
    p.name = "pawn_ram[" + std::to_string(i) + "]";
    p.slots = {Slot(offsetof(EvalWeights, pawn_ram), i)};
    list.push_back(p);
  }
  for (int i = 1; i <= 6; i++) {
    Parameter p = Scalar("connected_passer", offsetof(EvalWeights, connected_passer), -500, 2000, 10);
    p.name = "connected_passer[" + std::to_string(i) + "]";
    p.slots = {Slot(offsetof(EvalWeights, connected_passer), i)};
    list.push_back(p);
  }
  list.push_back(Scalar(PELLIK_AT(passed_rank), 0, 500, 5));
  list.push_back(Scalar(PELLIK_AT(backward_1), -200, 1000, 10));
  list.push_back(Scalar(PELLIK_AT(backward_2), -200, 1000, 10));
  list.push_back(Scalar(PELLIK_AT(backward_open_1), -200, 1500, 10));
  list.push_back(Scalar(PELLIK_AT(backward_open_2), -200, 1500, 10));
  for (int i = 1; i <= 6; i++) {
    Parameter p = Scalar("supported_passer", offsetof(EvalWeights, supported_passer), -500, 3000, 10);
    p.name = "supported_passer[" + std::to_string(i) + "]";
    p.slots = {Slot(offsetof(EvalWeights, supported_passer), i)};
    list.push_back(p);
  }
  {
    // The outside passed pawn by bands of the opponent's pieces.
    const int bands[4][2] = {{0, 2}, {3, 4}, {5, 8}, {9, 127}};
    for (int b = 0; b < 4; b++) {
      Parameter p = Scalar("outside_passed", offsetof(EvalWeights, outside_passed), -500, 2000, 10);
      p.name = "outside_passed[" + std::to_string(bands[b][0]) + "-" + std::to_string(bands[b][1]) + "]";
      p.slots.clear();
      for (int i = bands[b][0]; i <= bands[b][1]; i++)
        p.slots.push_back(Slot(offsetof(EvalWeights, outside_passed), i));
      list.push_back(p);
    }
  }
  // Piece-square tables.
  PieceSquares(list, "knight_value", offsetof(EvalWeights, knight_value_w),
               offsetof(EvalWeights, knight_value_b), knight, 0);
  PieceSquares(list, "bishop_value", offsetof(EvalWeights, bishop_value_w),
               offsetof(EvalWeights, bishop_value_b), bishop, 0);
  PieceSquares(list, "queen_value", offsetof(EvalWeights, queen_value_w),
               offsetof(EvalWeights, queen_value_b), queen, 0);
  PieceSquares(list, "king_value", offsetof(EvalWeights, king_value_w), offsetof(EvalWeights, king_value_b),
               king, 1);
  list.push_back(Scalar(PELLIK_AT(king_no_flight), -200, 600, 10));
  // King safety counts: small numbers that the king table keeps in a byte.
  list.push_back(Scalar(PELLIK_AT(shelter_centre), 0, 40, 1));
  list.push_back(Scalar(PELLIK_AT(shelter_centre_open), 0, 40, 1));
  for (const char* name : {"shelter_a", "shelter_b", "shelter_c"}) {
    std::size_t offset = name[8] == 'a'   ? offsetof(EvalWeights, shelter_a)
                         : name[8] == 'b' ? offsetof(EvalWeights, shelter_b)
                                          : offsetof(EvalWeights, shelter_c);
    for (int i = 0; i < 4; i++) {
      Parameter p = Scalar(name, offset, 0, 50, 1);
      p.name = std::string(name) + "[" + std::to_string(i) + "]";
      p.slots = {Slot(offset, i)};
      list.push_back(p);
    }
  }
  list.push_back(Scalar(PELLIK_AT(shelter_storm_3), 0, 40, 1));
  list.push_back(Scalar(PELLIK_AT(shelter_storm_4), 0, 40, 1));
  list.push_back(Scalar(PELLIK_AT(shelter_c_f_file), 0, 20, 1));
  list.push_back(Scalar(PELLIK_AT(shelter_rank_step), 0, 20, 1));
  list.push_back(Scalar(PELLIK_AT(shelter_corner), 0, 20, 1));
  // Pieces.
  list.push_back(Scalar(PELLIK_AT(knight_outpost), -100, 600, 10));
  list.push_back(Scalar(PELLIK_AT(knight_tropism), -20, 60, 2));
  list.push_back(Scalar(PELLIK_AT(bishop_mobility), 0, 60, 2));
  list.push_back(Scalar(PELLIK_AT(bishop_base), -500, 800, 10));
  list.push_back(Scalar(PELLIK_AT(bishop_trapped), 0, 3000, 20));
  list.push_back(Scalar(PELLIK_AT(bishop_fianchetto), -300, 600, 10));
  list.push_back(Scalar(PELLIK_AT(bishop_pair), 0, 1000, 10));
  list.push_back(Scalar(PELLIK_AT(rook_mobility), 0, 60, 2));
  list.push_back(Scalar(PELLIK_AT(rook_open), -200, 600, 10));
  list.push_back(Scalar(PELLIK_AT(rook_open_doubled), -200, 800, 10));
  list.push_back(Scalar(PELLIK_AT(rook_closed), -300, 600, 10));
  list.push_back(Scalar(PELLIK_AT(rook_no_open_reach), -300, 600, 10));
  list.push_back(Scalar(PELLIK_AT(rook_behind_passer), -300, 800, 10));
  list.push_back(Scalar(PELLIK_AT(rook_tropism), -20, 60, 2));
  list.push_back(Scalar(PELLIK_AT(rook_seventh), -200, 1000, 10));
  list.push_back(Scalar(PELLIK_AT(rook_seventh_doubled), -200, 1200, 10));
  list.push_back(Scalar(PELLIK_AT(queen_attack), -200, 800, 10));
  list.push_back(Scalar(PELLIK_AT(queen_mobility), 0, 40, 1));
  list.push_back(Scalar(PELLIK_AT(queen_base), -500, 800, 10));
  list.push_back(Scalar(PELLIK_AT(queen_seventh), -300, 800, 10));
  list.push_back(Scalar(PELLIK_AT(queen_tropism), -100, 200, 4));
  list.push_back(Scalar(PELLIK_AT(queen_tropism_file), -20, 40, 1));
  list.push_back(Scalar(PELLIK_AT(queen_tropism_rank), -20, 40, 1));
  // Development, as far as a position shows it (the castling penalties and
  // the wasted moves depend on the moves of a search, not on the board).
  list.push_back(Scalar(PELLIK_AT(blocked_c_pawn), -200, 600, 10));
  list.push_back(Scalar(PELLIK_AT(minor_at_home), -200, 600, 10));
  list.push_back(Scalar(PELLIK_AT(early_queen), -200, 600, 10));
  list.push_back(Scalar(PELLIK_AT(blocked_centre_pawn), -200, 600, 10));
  list.push_back(Scalar(PELLIK_AT(unmoved_centre_pawn), -200, 600, 10));
  list.push_back(Scalar(PELLIK_AT(bishop_shut_in), -200, 600, 10));
  list.push_back(Scalar(PELLIK_AT(not_castled), -200, 800, 10));
  list.push_back(Scalar(PELLIK_AT(opposite_bishops_scale), 32, 256, 8));
  return list;
}
#undef PELLIK_AT

int Get(const EvalWeights& w, const Parameter& p) { return reinterpret_cast<const int*>(&w)[p.slots[0]]; }

void Set(EvalWeights& w, const Parameter& p, int value) {
  for (int slot : p.slots) reinterpret_cast<int*>(&w)[slot] = value;
}

bool Relevant(const Parameter& p) {
  const BoardState& b = position[1];
  if (p.phase >= 0) return (opening ? 0 : middle_game ? 1 : 2) == p.phase;
  if (p.end_game_only && !end_game) return false;
  if (p.piece) {
    int s = p.square;
    return b.board[s] == p.piece || b.board[s ^ 7] == p.piece || b.board[s ^ 56] == -p.piece ||
           b.board[s ^ 63] == -p.piece;
  }
  return true;
}

bool WriteTable(const EvalWeights& w, const std::string& file, const std::string& comment) {
  std::ostringstream out;
  const int* v = reinterpret_cast<const int*>(&w);
  out << "// The evaluation's values fitted to game results, read with \"tuned on\".\n";
  std::istringstream lines(comment);
  // Lines longer than the code's 110 columns (the command) are broken after
  // a space or a comma, the rest indented.
  for (std::string line; std::getline(lines, line);) {
    const std::size_t width = 100;
    while (line.size() > width) {
      std::size_t cut = line.find_last_of(" ,", width);
      if (cut == std::string::npos || cut < 8) break;
      out << "// " << line.substr(0, line[cut] == ',' ? cut + 1 : cut) << "\n";
      line = "      " + line.substr(cut + 1);
    }
    out << "//" << (line.empty() ? "" : " ") << line << "\n";
  }
  out << "#ifndef PELLIK_EVALUATE_TUNED_H\n#define PELLIK_EVALUATE_TUNED_H\n\n#include "
         "\"evaluate/weights.h\"\n\n";
  out << "// clang-format off\ninline constexpr EvalWeights tuned_weights = {\n";
  for (const Field& f : fields) {
    int at = Ints(f.offset);
    out << "    ." << f.name << " = ";
    if (f.count == 1) {
      out << v[at] << ",\n";
      continue;
    }
    int per_row = f.count / f.rows;
    out << "{";
    for (int r = 0; r < f.rows; r++) {
      if (f.rows > 1) out << (r ? ", {" : "{");
      for (int i = 0; i < per_row; i++) {
        if (i) out << ",";
        if (per_row > 16 && i % 8 == 0)
          out << "\n        ";
        else if (i)
          out << " ";
        out << v[at + r * per_row + i];
      }
      if (f.rows > 1) out << "}";
    }
    out << "},\n";
  }
  out << "};\n// clang-format on\n\n#endif  // PELLIK_EVALUATE_TUNED_H\n";
  std::ofstream file_out(file, std::ios::binary);
  file_out << out.str();
  return static_cast<bool>(file_out);
}
