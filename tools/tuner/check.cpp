// Checks of a fitted table against the evaluation as the search uses it:
// whether the early exit of the evaluation (which leaves the pieces out
// when the rest of the score lies far outside the window) still gives the
// side of the window right under the table, and whether the score changes
// with the values as the fit's linear model assumes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/game.h"
#include "evaluate/evaluate.h"
#include "tuner.h"

namespace {
// The score of position[1] for the side to move, under the trial table,
// within the window alpha..beta.
int SideScore(int alpha, int beta) {
  static_eval[1] = 0;
  return Evaluate(1, root_wtm, alpha, beta);
}

// Counts of one table.
struct EarlyExit {
  long positions = 0;
  long wrong_side = 0;     // the early exit puts the score on the wrong side of the window
  long beyond_margin = 0;  // |pieces' part| larger than the exit's margin
  double largest = 0;      // the largest |full - early| seen
};

// For every position: the full score f; then the same position evaluated
// with the null windows at f - 1000 and at f + 1000 (a pawn below and above
// it).  The true score lies above the first window and below the second;
// an early exit that says otherwise misleads the search.
EarlyExit CheckEarlyExit(const std::vector<PackedPosition>& positions, const EvalWeights& w, int every,
                         int workers) {
  auto answers = InWorkers(workers, [&](int worker, int count) {
    trial_weights = w;
    weights_in_force = WeightSet::trial;
    EarlyExit e;
    for (std::size_t i = static_cast<std::size_t>(worker) * every; i < positions.size();
         i += static_cast<std::size_t>(count) * every) {
      SetUpPosition(positions[i]);
      int f = SideScore(-MAX_EVALUATION, MAX_EVALUATION);
      e.positions++;
      bool wrong = false;
      for (int offset : {-1000, 1000}) {
        int beta = f + offset, alpha = beta - 1;
        int v = SideScore(alpha, beta);
        if ((f >= beta) != (v >= beta)) wrong = true;
        double d = std::fabs(static_cast<double>(v - f));
        if (d > e.largest) e.largest = d;
      }
      if (wrong) e.wrong_side++;
      // The pieces' part: the early exit's view far outside any window.
      int early = SideScore(MAX_EVALUATION - 1, MAX_EVALUATION);
      if (early != f && std::abs(early - f) > 2000) e.beyond_margin++;
    }
    std::vector<char> out;
    Put(out, e);
    return out;
  });
  EarlyExit all;
  for (const auto& bytes : answers) {
    const char* at = bytes.data();
    EarlyExit e = Take<EarlyExit>(at);
    all.positions += e.positions;
    all.wrong_side += e.wrong_side;
    all.beyond_margin += e.beyond_margin;
    if (e.largest > all.largest) all.largest = e.largest;
  }
  return all;
}
}  // namespace

void CheckTable(const std::vector<PackedPosition>& positions, const EvalWeights& from, const EvalWeights& to,
                int every, int workers) {
  for (int t = 0; t < 2; t++) {
    EarlyExit e = CheckEarlyExit(positions, t ? to : from, every, workers);
    std::printf(
        "%s table: %ld positions; the early exit puts the score on the wrong side of a window a pawn "
        "away in %ld (%.2f%%), largest error %.0f; the rest lies more than two pawns from the "
        "whole in %ld (%.2f%%)\n",
        t ? "fitted" : "starting", e.positions, e.wrong_side,
        e.positions ? 100.0 * static_cast<double>(e.wrong_side) / static_cast<double>(e.positions) : 0.0,
        e.largest, e.beyond_margin,
        e.positions ? 100.0 * static_cast<double>(e.beyond_margin) / static_cast<double>(e.positions) : 0.0);
  }
  // The linear model: for each value that differs, the slope measured with
  // its step at the starting table against the change of the score when
  // the value alone moves to the fitted one.
  std::vector<Parameter> parameters = Parameters();
  std::vector<int> changed;
  for (std::size_t j = 0; j < parameters.size(); j++)
    if (Get(from, parameters[j]) != Get(to, parameters[j])) changed.push_back(static_cast<int>(j));
  auto answers = InWorkers(workers, [&](int worker, int count) {
    trial_weights = from;
    weights_in_force = WeightSet::trial;
    std::vector<double> predicted(changed.size()), mismatch(changed.size());
    double total_predicted = 0, total_actual = 0, total_mismatch = 0;
    long n = 0;
    for (std::size_t i = static_cast<std::size_t>(worker) * every; i < positions.size();
         i += static_cast<std::size_t>(count) * every) {
      SetUpPosition(positions[i]);
      int base = WhiteScore();
      double sum = 0;
      for (std::size_t c = 0; c < changed.size(); c++) {
        const Parameter& p = parameters[changed[c]];
        if (!Relevant(p)) continue;
        int old = Get(trial_weights, p), target = Get(to, p);
        Set(trial_weights, p, old + p.step);
        if (p.prepare) PreEvaluate(root_wtm);
        double slope = static_cast<double>(WhiteScore() - base) / p.step;
        Set(trial_weights, p, target);
        if (p.prepare) PreEvaluate(root_wtm);
        double alone = WhiteScore() - base;
        Set(trial_weights, p, old);
        if (p.prepare) PreEvaluate(root_wtm);
        double linear = slope * (target - old);
        predicted[c] += std::fabs(linear);
        mismatch[c] += std::fabs(alone - linear);
        sum += linear;
      }
      trial_weights = to;
      PreEvaluate(root_wtm);
      int actual = WhiteScore();
      trial_weights = from;
      PreEvaluate(root_wtm);
      total_predicted += std::fabs(sum);
      total_actual += std::fabs(actual - base);
      total_mismatch += std::fabs(actual - base - sum);
      n++;
    }
    std::vector<char> out;
    Put(out, n);
    Put(out, total_predicted);
    Put(out, total_actual);
    Put(out, total_mismatch);
    for (std::size_t c = 0; c < changed.size(); c++) {
      Put(out, predicted[c]);
      Put(out, mismatch[c]);
    }
    return out;
  });
  long n = 0;
  double total_predicted = 0, total_actual = 0, total_mismatch = 0;
  std::vector<double> predicted(changed.size()), mismatch(changed.size());
  for (const auto& bytes : answers) {
    const char* at = bytes.data();
    n += Take<long>(at);
    total_predicted += Take<double>(at);
    total_actual += Take<double>(at);
    total_mismatch += Take<double>(at);
    for (std::size_t c = 0; c < changed.size(); c++) {
      predicted[c] += Take<double>(at);
      mismatch[c] += Take<double>(at);
    }
  }
  if (!n) return;
  std::printf(
      "%zu values differ; over %ld positions the mean |change of the score| is %.1f, the linear "
      "model's %.1f, the mean |difference| %.1f\n",
      changed.size(), n, total_actual / n, total_predicted / n, total_mismatch / n);
  std::printf("values whose change the slope mispredicts (mean |real - linear| per position):\n");
  for (std::size_t c = 0; c < changed.size(); c++)
    if (mismatch[c] / n >= 0.5)
      std::printf("  %-28s %d -> %d: linear %.1f, mispredicted by %.1f\n",
                  parameters[changed[c]].name.c_str(), Get(from, parameters[changed[c]]),
                  Get(to, parameters[changed[c]]), predicted[c] / n, mismatch[c] / n);
}
