// Games and moves in the notation other chess programs read.  The "pgn"
// command replays the game record from its start on scratch positions,
// writes every move in standard algebraic notation, and adds the game, with
// the seven tags every PGN game carries, at the end of a file.
#include "driver/pgn.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "common/game.h"
#include "common/input.h"
#include "common/wholefile.h"
#include "driver/command.h"
#include "driver/fen.h"
#include "driver/protocol.h"
#include "driver/records.h"
#include "moves/moves.h"

// Whether `side` has a legal move in position[ply] (position[ply + 1] is
// scratch).
static bool HasLegalMove(int ply, int side) {
  Move moves[512];
  const BoardState& p = position[ply];
  const Move* end = GenerateMoves(ply, 1, side, ~(side ? p.w_occupied : p.b_occupied), 1, moves);
  for (const Move* m = moves; m < end; m++) {
    MakeMove(ply, *m, side);
    const BoardState& after = position[ply + 1];
    if (!Attacked(side ? after.white_king : after.black_king, ply + 1, !side)) return true;
  }
  return false;
}

const char* StandardMoveText(Move move, int ply, int side) {
  static char text[16];
  std::snprintf(text, sizeof text, "%s", OutputMove(&move, ply, side));
  // The check sign is worked out below: the program's notation gives none
  // for castling.
  if (char* sign = std::strchr(text, '+')) *sign = 0;
  if (!std::strcmp(text, "o-o")) std::snprintf(text, sizeof text, "O-O");
  if (!std::strcmp(text, "o-o-o")) std::snprintf(text, sizeof text, "O-O-O");
  MakeMove(ply, move, side);
  const BoardState& after = position[ply + 1];
  if (Attacked(side ? after.black_king : after.white_king, ply + 1, side))
    std::strcat(text, HasLegalMove(ply + 1, !side) ? "+" : "#");
  return text;
}

namespace {

// The game as PGN needs it: where it began and its moves from there.
struct PgnGame {
  FenPosition start;
  bool set_up = false;
  std::string moves;  // the movetext without the result
};

// A tag value with its quotes and backslashes escaped; control characters
// become blanks.
std::string TagValue(const char* text) {
  std::string value;
  for (const char* c = text; *c; c++) {
    if (*c == '"' || *c == '\\') value += '\\';
    value += static_cast<unsigned char>(*c) < ' ' ? ' ' : *c;
  }
  return value;
}

// Appends a token to the movetext, breaking lines before 80 characters.
void AddToken(std::string& text, std::size_t& line_start, const std::string& token) {
  if (text.size() > line_start) {
    if (text.size() - line_start + 1 + token.size() > 79) {
      text += '\n';
      line_start = text.size();
    } else {
      text += ' ';
    }
  }
  text += token;
}

// Replays the game record on position[1] from the start of the game and
// writes its moves.  False when the record does not lead to the game
// position.
bool ReplayRecord(PgnGame& game) {
  char fen[128];
  if (GameStartFen(fen, sizeof fen)) {
    char error[FEN_ERROR_SIZE];
    if (!ParseFen(fen, game.start, error, sizeof error)) return false;
    game.set_up = true;
  } else {
    InitializeChessBoard(&game.start.record);
    game.start.wtm = 1;
    game.start.move_number = 1;
    game.set_up = false;
  }
  position[1] = game.start.record;
  int side = game.start.wtm, number = game.start.move_number;
  std::size_t line_start = 0;
  // The slots before the first move of a set-up position hold no move.
  const int first = 2 * number - side - 1;
  const int played = GameLength();
  for (int k = first; k < played; k++) {
    char text[TOKEN_SIZE];
    if (!ReadGameMove(k, text, sizeof text)) return false;
    const bool pass = IsPassText(text);
    const Move move = pass ? 0 : InputMove(text, 1, side, 1);
    if (!move && !pass) return false;
    char number_text[16];
    if (side || k == first) {
      std::snprintf(number_text, sizeof number_text, side ? "%d." : "%d...", number);
      AddToken(game.moves, line_start, number_text);
    }
    if (pass) {
      // A turn given up: "--", as PGN readers take a null move.
      AddToken(game.moves, line_start, "--");
      BoardState& p = position[1];
      if (p.enpassant_target) {
        p.hash_key ^= enpassant_random[FirstOne(p.enpassant_target)];
        p.enpassant_target = 0;
      }
    } else {
      AddToken(game.moves, line_start, StandardMoveText(move, 1, side));
      MakeMove(1, move, side);
      position[1] = position[2];
    }
    side = !side;
    if (side) number++;
  }
  return side == wtm && number == move_number && position[1].hash_key == position[0].hash_key &&
         std::memcmp(position[1].board, position[0].board, sizeof position[0].board) == 0;
}

// The result as the game position shows it: a mate or a draw by rule,
// otherwise a game still going on.
const char* Result() {
  switch (GameOutcome()) {
    case game_checkmate: return wtm ? "0-1" : "1-0";
    case game_stalemate:
    case game_repetition:
    case game_fifty_moves:
    case game_material: return "1/2-1/2";
    default: return "*";
  }
}

std::string PgnText() {
  PgnGame game;
  if (!ReplayRecord(game)) {
    // A record that does not lead here (it could not be kept, or names a
    // position the FEN reader refuses): the game is the position itself.
    game.moves.clear();
    game.set_up = true;
    game.start.record = position[0];
    game.start.wtm = wtm;
    game.start.move_number = move_number;
  }
  const char* result = Result();
  char date[16] = "????.??.??";
  const std::time_t now = std::time(nullptr);
  if (const std::tm* today = std::localtime(&now)) std::strftime(date, sizeof date, "%Y.%m.%d", today);
  // The program replies to the side that is to move now, as in "savegame".
  const std::string human = TagValue(opponents_name[0] ? opponents_name : "human");
  std::string text;
  text += "[Event \"?\"]\n[Site \"?\"]\n";
  text += std::string("[Date \"") + date + "\"]\n";
  text += "[Round \"?\"]\n";
  const int human_white = HumanSide();
  text += "[White \"" + (human_white ? human : std::string("Pellik")) + "\"]\n";
  text += "[Black \"" + (human_white ? std::string("Pellik") : human) + "\"]\n";
  text += std::string("[Result \"") + result + "\"]\n";
  if (game.set_up) {
    char fen[128];
    FormatFen(game.start.record, game.start.wtm, game.start.move_number, fen, sizeof fen);
    text += std::string("[SetUp \"1\"]\n[FEN \"") + fen + "\"]\n";
  }
  text += '\n';
  std::size_t line_start = 0;
  std::string movetext = game.moves;
  if (std::size_t last_break = movetext.rfind('\n'); last_break != std::string::npos)
    line_start = last_break + 1;
  AddToken(movetext, line_start, result);
  text += movetext + "\n\n";
  return text;
}

}  // namespace

int OptionPgn(OptionValues& values) {
  // The replay uses the position records a search stands on.
  if (Busy()) return 2;
  char name[TOKEN_SIZE];
  OptionalArgument(values, name);
  const std::string text = PgnText();
  if (!name[0]) {
    fputs(text.c_str(), stdout);
    return 1;
  }
  // Added at the end: a game already in the file is never touched, and the
  // new one goes in whole or not at all.
  if (!WholeFileWritable(name)) {
    printf("%s\n", whole_file_reason);
    return 1;
  }
  // Games are separated by an empty line, whatever the file ended with.
  const char* separator = "";
  if (FILE* old = fopen(name, "r")) {
    if (fseek(old, 0, SEEK_END) == 0 && ftell(old) > 0) {
      char tail[2] = {0, 0};
      long size = ftell(old);
      fseek(old, size >= 2 ? -2 : -1, SEEK_END);
      std::size_t got = fread(tail, 1, size >= 2 ? 2 : 1, old);
      const char final_char = got ? tail[got - 1] : 0;
      const char before = got == 2 ? tail[0] : '\n';
      if (final_char != '\n')
        separator = "\n\n";
      else if (before != '\n')
        separator = "\n";
    }
    fclose(old);
  }
  const std::string all = std::string(separator) + text;
  const int added = WholeFileAppend(name, all.data(), all.size());
  if (added <= 0 && whole_file_reason[0])
    printf("%s\n", whole_file_reason);
  else if (added == 0)
    printf("unable to open %s for write.\n", name);
  else if (added < 0)
    printf("unable to write %s.\n", name);
  return 1;
}
