// Tactical positions with known best moves (Win at Chess), searched to a
// fixed depth.  Optional: skipped when the position file is not at hand.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/support.h"

namespace {

// The PELLIK_DATA environment variable wins when it is set; otherwise the path is built from
// PELLIK_SOURCE_DIR, fixed at compile time.
std::string DataDirectory() {
  if (const char* data = std::getenv("PELLIK_DATA")) return data;
  return std::string(PELLIK_SOURCE_DIR) + "/../shared/data";
}

struct TacticalPosition {
  std::string board;  // as setboard reads it
  // Still text: Parse turns them into moves once the position is set up.
  std::vector<std::string> best;
  std::string id;
};

// One EPD line: four position fields, then "bm" moves up to ';', then "id".
bool ParseLine(const std::string& line, TacticalPosition* out) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (fields.size() < 4 && i < line.size()) {
    while (i < line.size() && line[i] == ' ') i++;
    std::size_t j = line.find(' ', i);
    // A field counts only when a space follows it, so a line that ends inside the four fields is
    // rejected.
    if (j == std::string::npos) return false;
    fields.push_back(line.substr(i, j - i));
    i = j;
  }
  if (fields.size() < 4) return false;
  out->board = fields[0] + " " + fields[1];
  // A "-" field is left out, so "w - e3" becomes "w e3".
  if (fields[2] != "-") out->board += " " + fields[2];
  if (fields[3] != "-") out->board += " " + fields[3];
  // i stands on the space after the fourth field, which may itself open " bm "; starting at i - 1
  // keeps that space in the search.
  std::size_t bm = line.find(" bm ", i - 1);
  if (bm == std::string::npos) return false;
  std::size_t end = line.find(';', bm);
  // Without a ';' end is npos, the length comes out huge and substr stops at the end of the line.
  std::string moves = line.substr(bm + 4, end - bm - 4);
  out->best.clear();
  // For "Qg6 Rf3" space is 3, then 7 (the size), and k goes 0, 4, 8. A doubled space gives an
  // empty piece, which is skipped.
  for (std::size_t k = 0; k < moves.size();) {
    std::size_t space = moves.find(' ', k);
    if (space == std::string::npos) space = moves.size();
    if (space > k) out->best.push_back(moves.substr(k, space - k));
    k = space + 1;
  }
  std::size_t id = line.find("id \"");
  out->id = id == std::string::npos ? "?" : line.substr(id + 4, line.find('"', id + 4) - id - 4);
  return !out->best.empty();
}

class TacticsTest : public SearchTest {};

TEST_F(TacticsTest, WinAtChessAtFixedDepth) {
  std::string path = DataDirectory() + "/epd/wac.epd";
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) GTEST_SKIP() << "no " << path;
  constexpr int positions_wanted = 100;
  constexpr int depth = 5;
  char buffer[1024];
  int tried = 0, solved = 0;
  std::string missed;
  while (tried < positions_wanted && std::fgets(buffer, sizeof buffer, file)) {
    TacticalPosition position_text;
    if (!ParseLine(buffer, &position_text)) continue;
    Setup(position_text.board.c_str());
    int side = wtm;
    std::vector<Move> best;
    for (const std::string& text : position_text.best)
      if (Move move = Parse(text.c_str(), side)) best.push_back(move);
    // A position with no readable best move is not counted as tried, so it cannot lower the solved
    // share.
    if (best.empty()) continue;
    tried++;
    SearchTo(depth);
    ASSERT_GE(pv[1].path_length, 1) << position_text.id;
    Move chosen = pv[1].path[1];
    EXPECT_TRUE(Legal(0, side, chosen)) << position_text.id;
    bool found = false;
    for (Move move : best) found = found || move == chosen;
    if (found)
      solved++;
    else
      missed += " " + position_text.id;
  }
  std::fclose(file);
  // Also keeps the division by tried below from dividing by zero.
  ASSERT_GT(tried, 0);
  std::printf("WAC at depth %d: %d of %d solved (%d%%); missed:%s\n", depth, solved, tried,
              100 * solved / tried, missed.c_str());
  // Most of these tactics are a few plies deep.
  EXPECT_GE(solved * 2, tried);
}

}  // namespace
