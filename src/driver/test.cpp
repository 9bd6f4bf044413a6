// The test-suite runner: reads a file of positions with their solutions,
// searches each one under the current depth and time settings, and reports
// how many the search solved.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/tools.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

// Moves kept from one solution line; further moves on the line are shown but
// not kept (no test position needs more).
constexpr int MAX_SOLUTIONS = 16;

struct SuiteTotals {
  int right = 0;
  int wrong = 0;
  long long nodes = 0;
  long long depths = 0;
};

// "title": the rest of the line becomes a boxed heading.
void TestTitle() {
  char title[81];
  if (ReadInputLine(title, sizeof title) < 0) title[0] = 0;
  Print(0, "=======================================================\n");
  Print(0, "!  %-50s !\n", title);
  Print(0, "=======================================================\n");
}

// "solution": reads the moves on the rest of the line, searches the
// position, and judges the move the search chose.
void TestSolution(SuiteTotals& totals) {
  // Step 1: the moves.  A trailing '?' makes them moves to avoid, '!' moves
  // to find; the last marker on the line decides.
  Move solutions[MAX_SOLUTIONS];
  int kept = 0;
  int avoid = 0;
  int number = 0;
  char word[TOKEN_SIZE];
  Print(0, "solution ");
  // Only words on the solution's own line count: a line with no moves, or
  // with blanks after the last one, does not swallow the next line.
  while (InputBlankTest()) {
    if (ReadInputToken(word, sizeof word) < 0) break;
    Print(0, "%d. %s ", ++number, word);
    std::size_t length = std::strlen(word);
    if (length > 0 && word[length - 1] == '?') {
      avoid = 1;
      word[length - 1] = 0;
    } else if (length > 0 && word[length - 1] == '!') {
      avoid = 0;
      word[length - 1] = 0;
    }
    Move move = InputMove(word, 0, wtm, 0);
    if (move && kept < MAX_SOLUTIONS) solutions[kept++] = move;
  }
  Print(0, "\n");
  // Step 2: the search, from empty tables.
  thinking = 1;
  position[1] = position[0];
  Iterate(wtm, 1);
  thinking = 0;
  totals.nodes += nodes_searched;
  totals.depths += iteration_depth;
  // Step 3: the judgement.  A position without a legal move has no chosen
  // move, which matches no solution.
  Move chosen = pv[1].path_length > 0 ? pv[1].path[1] : 0;
  bool listed = false;
  for (int i = 0; i < kept; i++)
    if (chosen && chosen == solutions[i]) listed = true;
  bool correct = avoid ? !listed : listed;
  // Step 4: the verdict.
  if (correct) {
    Print(0, "----------------------> solution correct.\n");
    totals.right++;
  } else {
    Print(0, "----------------------> solution incorrect.\n");
    totals.wrong++;
  }
}

int Percent(int part, int total) { return total ? part * 100 / total : 0; }

void TestSummary(const SuiteTotals& totals) {
  int total = totals.right + totals.wrong;
  // A suite without a decided position has nothing to average: its
  // percentages and depth are shown as 0.
  double depth = total ? static_cast<double>(totals.depths) / total : 0.0;
  Print(0, "\n\n\n");
  Print(0, "test results summary:\n\n");
  Print(0, "total positions searched..........%10d\n", total);
  Print(0, "number right......................%10d\n", totals.right);
  Print(0, "number wrong......................%10d\n", totals.wrong);
  Print(0, "percentage right..................%10d\n", Percent(totals.right, total));
  Print(0, "percentage wrong..................%10d\n", Percent(totals.wrong, total));
  Print(0, "total nodes searched..............%10lld\n", totals.nodes);
  Print(0, "average search depth..............%10.1f\n", depth);
}

}  // namespace

void Test() {
  SuiteTotals totals;
  // Step 1: a suite measures the search, so the large book stays closed.
  if (book_file) {
    fclose(book_file);
    book_file = nullptr;
  }
  // Lines typed meanwhile wait for the suite to finish.
  int batch = batch_run;
  batch_run = 1;
  char word[TOKEN_SIZE];
  for (;;) {
    // Step 2: every position is searched from iteration 1 with empty tables.
    InitializeHashTables();
    pv[0].path_depth = 0;
    // A file that ends without "end" is summarised all the same.
    // The end of the input ends the suite; what was solved is summarised.
    if (stopped_by_end_of_input) {
      Print(0, "test stopped at the end of input.\n");
      break;
    }
    if (ReadInputToken(word, sizeof word) < 0) break;
    if (!std::strcmp(word, "end")) break;
    if (!std::strcmp(word, "title"))
      TestTitle();  // step 3
    else if (!std::strcmp(word, "setboard")) {
      if (SetBoard()) ForgetSearchMemory();  // step 4
    } else if (!std::strcmp(word, "solution"))
      TestSolution(totals);  // step 5
    // Anything else is a remark between the keywords.
  }
  // Step 6: the summary, and commands come from the keyboard again.
  TestSummary(totals);
  batch_run = batch;
  if (input_stream != stdin) fclose(input_stream);
  input_stream = stdin;
}
