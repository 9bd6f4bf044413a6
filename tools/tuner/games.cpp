// Positions from games: PGN files read move by move, the quiet positions
// kept in a packed form with the game's result.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "board/board.h"
#include "common/game.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "tuner.h"

namespace {
// Nibble codes: PNBRQK as 1-6, Black's with bit 8.
constexpr int NibbleOf(int code) {
  int kind = code < 0 ? -code : code;
  int n = kind == pawn     ? 1
          : kind == knight ? 2
          : kind == bishop ? 3
          : kind == rook   ? 4
          : kind == queen  ? 5
                           : 6;
  return code == 0 ? 0 : code < 0 ? n + 8 : n;
}
constexpr int CodeOf(int nibble) {
  constexpr int kinds[7] = {0, pawn, knight, bishop, rook, queen, king};
  return nibble == 0 ? 0 : nibble & 8 ? -kinds[nibble & 7] : kinds[nibble];
}
static_assert(CodeOf(NibbleOf(-queen)) == -queen && CodeOf(NibbleOf(king)) == king && NibbleOf(0) == 0);

int KingSquare(const BoardState& p, int side) { return side ? p.white_king : p.black_king; }

// The quiescence search of the tuner: captures and promotions only, the
// static score standing pat.  Its own, so that nothing of the program's
// search (tables, history, time) takes part.
int Quiesce(int ply, int side, int alpha, int beta) {
  static_eval[ply] = 0;
  int stand = Evaluate(ply, side, alpha, beta);
  if (stand >= beta || ply >= MAX_PLY - 2) return stand;
  if (stand > alpha) alpha = stand;
  const BoardState& p = position[ply];
  BitBoard enemy = side ? p.b_occupied : p.w_occupied;
  BitBoard empty = ~(p.w_occupied | p.b_occupied);
  BitBoard last_rank = side ? RankBits(7) : RankBits(0);
  Move list[256];
  Move* end = GenerateMoves(ply, 1, side, enemy | (empty & last_rank), 1, list);
  // The most valuable victims first.
  int count = static_cast<int>(end - list);
  for (int i = 1; i < count; i++)
    for (int j = i; j > 0 && piece_values[Captured(list[j])] > piece_values[Captured(list[j - 1])]; j--)
      std::swap(list[j], list[j - 1]);
  for (Move* m = list; m < end; m++) {
    if (!Captured(*m) && !Promote(*m)) continue;
    current_move[ply] = *m;
    MakeMove(ply, *m, side);
    if (Attacked(KingSquare(position[ply + 1], side), ply + 1, !side)) continue;
    int v = -Quiesce(ply + 1, !side, -beta, -alpha);
    if (v > alpha) {
      alpha = v;
      if (v >= beta) return v;
    }
  }
  return alpha;
}

int ResultCode(const std::string& text) {
  if (text == "1-0") return 2;
  if (text == "0-1") return 0;
  if (text == "1/2-1/2") return 1;
  return -1;
}

// One game of a PGN file: its tags of interest and its move text.
struct Game {
  std::string result, fen, moves;
};

// Splits PGN text into games.
std::vector<Game> SplitGames(const std::string& text) {
  std::vector<Game> games;
  std::istringstream in(text);
  std::string line;
  Game game;
  bool in_moves = false;
  auto tag_value = [](const std::string& l) {
    std::size_t a = l.find('"'), b = l.rfind('"');
    return a != std::string::npos && b > a ? l.substr(a + 1, b - a - 1) : std::string();
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      if (in_moves) {
        games.push_back(game);
        game = Game();
        in_moves = false;
      }
      if (line.rfind("[Result ", 0) == 0) game.result = tag_value(line);
      if (line.rfind("[FEN ", 0) == 0) game.fen = tag_value(line);
    } else if (!line.empty()) {
      in_moves = true;
      game.moves += line;
      game.moves += ' ';
    }
  }
  if (in_moves) games.push_back(game);
  return games;
}

// The move words of a move text: no numbers, comments, variations,
// annotations or result.
std::vector<std::string> MoveWords(const std::string& text) {
  std::vector<std::string> words;
  int comment = 0, variation = 0;
  std::string word;
  auto flush = [&]() {
    if (word.empty()) return;
    std::string w = word;
    word.clear();
    while (!w.empty() && (w.back() == '!' || w.back() == '?' || w.back() == '+' || w.back() == '#'))
      w.pop_back();
    std::size_t dot = w.rfind('.');
    if (dot != std::string::npos) w = w.substr(dot + 1);
    if (w.empty() || w[0] == '$' || ResultCode(w) >= 0 || w == "*") return;
    words.push_back(w);
  };
  for (char c : text) {
    if (comment) {
      if (c == '}') comment = 0;
      continue;
    }
    if (c == '{') {
      flush();
      comment = 1;
    } else if (c == '(') {
      flush();
      variation++;
    } else if (c == ')') {
      if (variation) variation--;
    } else if (variation) {
      continue;
    } else if (c == ' ' || c == '\t') {
      flush();
    } else {
      word += c;
    }
  }
  flush();
  return words;
}

// position[1] made the root of a search from the game position.
void MakeRoot(int white_to_move, int number) {
  position[1] = position[0];
  wtm = white_to_move;
  root_wtm = white_to_move;
  move_number = number;
  static_eval[1] = 0;
  current_move[0] = 0;
  PreEvaluate(white_to_move);
}
}  // namespace

PackedPosition Pack(int ply, int white_to_move, int number, int result2) {
  PackedPosition packed{};
  const BoardState& p = position[ply];
  for (int s = 0; s < 64; s++)
    packed.squares[s / 2] |= static_cast<std::uint8_t>(NibbleOf(p.board[s]) << (4 * (s & 1)));
  packed.white_to_move = static_cast<std::uint8_t>(white_to_move);
  packed.castling = static_cast<std::uint8_t>((p.w_castle & 3) | ((p.b_castle & 3) << 2));
  packed.move_number = static_cast<std::uint8_t>(number > 255 ? 255 : number);
  packed.result = static_cast<std::uint8_t>(result2);
  return packed;
}

bool SetUpPosition(const PackedPosition& packed) {
  BoardState& root = position[0];
  for (int s = 0; s < 64; s++)
    root.board[s] = static_cast<std::int8_t>(CodeOf((packed.squares[s / 2] >> (4 * (s & 1))) & 15));
  root.w_castle = static_cast<std::int8_t>(packed.castling & 3);
  root.b_castle = static_cast<std::int8_t>((packed.castling >> 2) & 3);
  root.enpassant_target = 0;
  root.rule_50_moves = 0;
  SetChessBitBoards(&root);
  MakeRoot(packed.white_to_move, packed.move_number);
  return true;
}

int WhiteScore() {
  static_eval[1] = 0;
  int score = Evaluate(1, root_wtm, -MAX_EVALUATION, MAX_EVALUATION);
  return root_wtm ? score : -score;
}

bool Quiet() {
  const int side = root_wtm;
  if (Attacked(KingSquare(position[1], side), 1, !side)) return false;
  static_eval[1] = 0;
  int stand = Evaluate(1, side, -MAX_EVALUATION, MAX_EVALUATION);
  const BoardState& p = position[1];
  BitBoard enemy = side ? p.b_occupied : p.w_occupied;
  BitBoard empty = ~(p.w_occupied | p.b_occupied);
  BitBoard last_rank = side ? RankBits(7) : RankBits(0);
  Move list[256];
  Move* end = GenerateMoves(1, 1, side, enemy | (empty & last_rank), 1, list);
  for (Move* m = list; m < end; m++) {
    if (!Captured(*m) && !Promote(*m)) continue;
    current_move[1] = *m;
    MakeMove(1, *m, side);
    if (Attacked(KingSquare(position[2], side), 2, !side)) continue;
    // Does the capture do better than standing pat?
    if (-Quiesce(2, !side, -(stand + 1), -stand) > stand) return false;
  }
  return true;
}

std::vector<PackedPosition> ReadGames(const std::vector<std::string>& files, const ReadingRules& rules) {
  std::string text;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "tuner: cannot read %s\n", file.c_str());
      std::exit(1);
    }
    std::stringstream all;
    all << in.rdbuf();
    text += all.str();
    text += '\n';
  }
  const std::vector<Game> games = SplitGames(text);
  std::printf("%zu games in %zu file(s)\n", games.size(), files.size());
  auto answers = InWorkers(rules.workers, [&](int worker, int workers) {
    std::vector<PackedPosition> kept;
    for (std::size_t g = static_cast<std::size_t>(worker); g < games.size();
         g += static_cast<std::size_t>(workers)) {
      const Game& game = games[g];
      int result = ResultCode(game.result);
      if (result < 0) continue;
      if (rules.held_out_every > 0 && g % static_cast<std::size_t>(rules.held_out_every) == 0) result |= 128;
      int side = 1, number = 1;
      if (!game.fen.empty()) {
        // The board, the side, castling and en passant; the counters apart.
        std::istringstream fields(game.fen);
        std::string board, to_move, castling, enpassant, halfmoves, fullmoves;
        fields >> board >> to_move >> castling >> enpassant >> halfmoves >> fullmoves;
        std::string setup = board + " " + to_move + " " + castling + " " + enpassant;
        if (!SetBoardFromText(setup.c_str())) continue;
        side = wtm;
        number = std::atoi(fullmoves.c_str());
        if (number < 1) number = 1;
      } else {
        InitializeChessBoard(&position[0]);
      }
      for (const std::string& word : MoveWords(game.moves)) {
        MakeRoot(side, number);
        if (number > rules.skip_moves && Quiet()) kept.push_back(Pack(0, side, number, result));
        position[1] = position[0];
        Move move = InputMove(word.c_str(), 1, side, 1);
        if (!move) break;  // a move the program does not read: the rest of the game is lost
        MakeMove(1, move, side);
        position[0] = position[2];
        if (!side) number++;
        side = !side;
      }
    }
    std::vector<char> bytes(kept.size() * sizeof(PackedPosition));
    if (!kept.empty()) std::memcpy(bytes.data(), kept.data(), bytes.size());
    return bytes;
  });
  std::vector<PackedPosition> all;
  for (const auto& bytes : answers) {
    std::size_t n = bytes.size() / sizeof(PackedPosition);
    std::size_t at = all.size();
    all.resize(at + n);
    if (n) std::memcpy(&all[at], bytes.data(), bytes.size());
  }
  return all;
}
