// Resigning and offering draws after the program's move.
#include "book/book.h"
#include "common/game.h"
#include "common/output.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

void ResignOrDraw(int value) {
  enum { none, resigns, offers_draw } decision = none;
  // Step 1: a draw by rule or by material.
  if (RepetitionDraw() || Drawn(0, value)) decision = offers_draw;
  // Step 2: never resign while the opponent may lose on time.
  if (tc_increment > 0 || tc_time_remaining_opponent > 29) {
    if (resign) {
      if (value < -1000 * resign) {
        if (++resign_counter >= resign_count) decision = resigns;
      } else {
        resign_counter = 0;
      }
    }
  }
  // Step 3: a drawn value for long enough out of book.
  if (draw) {
    if (value == DrawScore() && move_number - 3 > last_move_in_book) {
      if (++draw_counter >= draw_count) {
        draw_counter = 0;
        decision = offers_draw;
        Print(0, ics ? "\ndraw\n" : "\nPellik offers a draw.\n\n");
        return;
      }
    } else {
      draw_counter = 0;
    }
  }
  // Step 4: announce the decision.
  if (decision == resigns)
    Print(0, ics ? "\nresign\n" : "\nPellik resigns.\n\n");
  else if (decision == offers_draw)
    Print(0, ics ? "\ndraw\n" : "\nPellik offers a draw.\n\n");
}
