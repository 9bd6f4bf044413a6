// Repetitions, the fifty-move rule and bare minor pieces.
#include <cstring>

#include "common/game.h"
#include "search/search.h"

// The fifty-move count of a record.  The count is a signed byte: a value
// below zero can only be one that ran past its range, so it counts as past
// the limit.
static int FiftyMoveCount(const BoardState& p) { return p.rule_50_moves < 0 ? 127 : p.rule_50_moves; }

void RepetitionMakeRoom() {
  if (repetition_head <= REPETITION_GAME_ROOM) return;
  // Keep the newest entries; shift by an even amount so that even entries
  // still hold positions with White to move.
  int shift = repetition_head - (REPETITION_GAME_ROOM - 1);
  shift += shift & 1;
  int kept = repetition_head - shift + 1;
  std::memmove(repetition_list, repetition_list + shift,
               sizeof(repetition_list[0]) * static_cast<size_t>(kept));
  repetition_head -= shift;
}

int RepetitionCheck(int ply) {
  // Step 1: this node's slot.
  int index = repetition_head + ply - 1;
  if (index < 0 || index >= REPETITION_LIST_SIZE) return 0;
  const BoardState& p = position[ply];
  std::uint64_t key = p.hash_key;
  repetition_list[index] = key;
  // Step 2: the root itself is never a draw here.
  if (ply == 1) return 0;
  // Step 3: the fifty-move rule.
  int fifty = FiftyMoveCount(p);
  if (fifty > 99) return 2;
  // Step 4: at most one minor piece each and no pawns.
  if (!p.white_pawns && !p.black_pawns && p.white_pieces <= 4 && p.black_pieces <= 4) return 1;
  // Step 5: a repetition of a position on the search path is a draw at once.
  int window = fifty / 2;
  int path = (ply - 2) / 2;
  if (path > window) path = window;
  int i = index - 2;
  int k = 0;
  for (; k < path; k++, i -= 2)
    if (i >= 0 && repetition_list[i] == key) return 1;
  // Step 6: a game position must have occurred twice before.
  int count = 0;
  for (; k < window && i >= 0; k++, i -= 2)
    if (repetition_list[i] == key) count++;
  return count >= 2 ? 1 : 0;
}

int RepetitionDrawOf(const BoardState& p) {
  int fifty = FiftyMoveCount(p);
  if (fifty > 99) return 2;
  int count = 0;
  int entries = fifty / 2 + 1;
  for (int k = 0, i = repetition_head; k < entries && i >= 0; k++, i -= 2)
    if (i < REPETITION_LIST_SIZE && repetition_list[i] == p.hash_key) count++;
  return count == 3 ? 1 : 0;
}

int RepetitionDraw() { return RepetitionDrawOf(position[0]); }
