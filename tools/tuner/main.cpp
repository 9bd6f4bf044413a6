// pellik-tuner: fits the evaluation's values to the results of games.
//
//   pellik-tuner [options] GAMES.pgn...
//     --workers N       processes that read and measure at once (6)
//     --passes N        measurements of the slopes, each followed by descent (3)
//     --iterations N    descent steps after each measurement (200)
//     --rate R          length of a descent step, of the Gauss-Newton step (0.5)
//     --prior P         pull towards the starting values (1e-6)
//     --skip-moves N    moves of each game left out, the book's (8)
//     --held-out N      every Nth game is held out of the fit (10)
//     --positions FILE  keep the quiet positions read in FILE, and read
//                       them from there when it exists (the games are then
//                       not read)
//     --start design|tuned   the values the fit starts from (design)
//     --out FILE        where the fitted table goes (tuned.h)
//     --check N         no fit: compare the program's tuned table with the
//                       starting one on every Nth position (the early exit
//                       of the evaluation, the slopes against real changes)
//     --keep A,B,...    values left as they start (names as the tuner
//                       lists them, e.g. knight,bishop,rook,queen; a name
//                       ending in [ keeps every value of that table)
//
// Prints the sigmoid's scale, the mean squared error on the fitted and the
// held-out positions with the starting values and with the fitted ones, and
// writes the fitted values as the C++ header of the program's tuned table.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "board/board.h"
#include "common/output.h"
#include "evaluate/evaluate.h"
#include "tuner.h"

namespace {
bool ReadPositions(const std::string& file, std::vector<PackedPosition>& positions) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::size_t size = static_cast<std::size_t>(in.tellg());
  in.seekg(0);
  positions.resize(size / sizeof(PackedPosition));
  in.read(reinterpret_cast<char*>(positions.data()),
          static_cast<std::streamsize>(positions.size() * sizeof(PackedPosition)));
  return static_cast<bool>(in);
}

bool WritePositions(const std::string& file, const std::vector<PackedPosition>& positions) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(positions.data()),
            static_cast<std::streamsize>(positions.size() * sizeof(PackedPosition)));
  return static_cast<bool>(out);
}

[[noreturn]] void Usage() {
  std::fprintf(
      stderr,
      "usage: pellik-tuner [--workers N] [--passes N] [--iterations N] [--rate R] [--prior P]\n"
      "                    [--skip-moves N] [--held-out N] [--positions FILE] [--start design|tuned]\n"
      "                    [--out FILE] [--check N] [--keep A,B,...] GAMES.pgn...\n");
  std::exit(2);
}
}  // namespace

int main(int argc, char** argv) {
  ReadingRules rules;
  FitOptions options;
  std::string positions_file, out_file = "tuned.h", start_name = "design";
  int check_every = 0;
  std::vector<std::string> games;
  std::string command = "pellik-tuner";
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    command += " " + a;
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      command += std::string(" ") + argv[i + 1];
      return argv[++i];
    };
    if (a == "--workers")
      options.workers = rules.workers = std::atoi(value().c_str());
    else if (a == "--passes")
      options.passes = std::atoi(value().c_str());
    else if (a == "--iterations")
      options.iterations = std::atoi(value().c_str());
    else if (a == "--rate")
      options.rate = std::atof(value().c_str());
    else if (a == "--prior")
      options.prior = std::atof(value().c_str());
    else if (a == "--skip-moves")
      rules.skip_moves = std::atoi(value().c_str());
    else if (a == "--held-out")
      rules.held_out_every = std::atoi(value().c_str());
    else if (a == "--positions")
      positions_file = value();
    else if (a == "--start")
      start_name = value();
    else if (a == "--out")
      out_file = value();
    else if (a == "--check")
      check_every = std::atoi(value().c_str());
    else if (a == "--keep")
      options.keep = value();
    else if (!a.empty() && a[0] == '-')
      Usage();
    else
      games.push_back(a);
  }
  if (options.workers < 1 || options.workers > 64 || (start_name != "design" && start_name != "tuned"))
    Usage();
  InitializeBoardTables();
  InitializeChessBoard(&position[0]);
  verbosity_level = 0;

  std::vector<PackedPosition> positions;
  if (!positions_file.empty() && ReadPositions(positions_file, positions)) {
    std::printf("%zu positions from %s\n", positions.size(), positions_file.c_str());
  } else {
    if (games.empty()) Usage();
    positions = ReadGames(games, rules);
    if (!positions_file.empty() && !WritePositions(positions_file, positions))
      std::fprintf(stderr, "tuner: cannot write %s\n", positions_file.c_str());
  }
  if (positions.empty()) {
    std::fprintf(stderr, "tuner: no positions\n");
    return 1;
  }
  const EvalWeights& start = start_name == "tuned" ? tuned_weights : design_weights;
  if (check_every > 0) {
    CheckTable(positions, start, tuned_weights, check_every, options.workers);
    return 0;
  }
  double k = FitScale(positions, start, options.workers);
  Errors before = MeasureErrors(positions, start, k, options.workers);
  std::printf("%ld fitted and %ld held-out quiet positions; sigmoid scale K = %.4f\n", before.fitted_count,
              before.held_out_count, k);
  std::printf("error with the %s values: fitted %.6f  held out %.6f\n", start_name.c_str(), before.fitted,
              before.held_out);
  std::fflush(stdout);
  const double k_start = k;
  EvalWeights fitted = FitWeights(positions, start, k, options);
  Errors after = MeasureErrors(positions, fitted, k, options.workers);
  std::printf("error with the fitted values (K = %.4f): fitted %.6f  held out %.6f\n", k, after.fitted,
              after.held_out);
  char figures[512];
  std::snprintf(figures, sizeof figures,
                "%ld fitted and %ld held-out quiet positions.  Mean squared error, fitted / held out:\n"
                "%s values %.6f / %.6f (K = %.4f), fitted values %.6f / %.6f (K = %.4f).",
                before.fitted_count, before.held_out_count, start_name.c_str(), before.fitted,
                before.held_out, k_start, after.fitted, after.held_out, k);
  std::string comment = "Made by the tuner (tools/tuner) with\n  " + command + "\n" + figures;
  if (!WriteTable(fitted, out_file, comment)) {
    std::fprintf(stderr, "tuner: cannot write %s\n", out_file.c_str());
    return 1;
  }
  std::printf("table written to %s\n", out_file.c_str());
  return 0;
}
