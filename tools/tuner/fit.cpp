// The fit: the sigmoid's scale first, then the values by descent on the
// evaluation linearised in its values.  The slopes of the score in every
// value are measured on the real evaluation (one change of each value that
// can matter to the position), the descent runs on that linear model, and
// the slopes are measured again at the values it reached.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "common/game.h"
#include "evaluate/evaluate.h"
#include "tuner.h"

namespace {
double Sigmoid(double k, double score) { return 1.0 / (1.0 + std::pow(10.0, -k * score / 4000.0)); }

void UseTrial(const EvalWeights& w) {
  trial_weights = w;
  weights_in_force = WeightSet::trial;
}

// The static scores of every position under w, White's point of view.
std::vector<float> Scores(const std::vector<PackedPosition>& positions, const EvalWeights& w, int workers) {
  auto answers = InWorkers(workers, [&](int worker, int count) {
    UseTrial(w);
    std::vector<char> out;
    for (std::size_t i = static_cast<std::size_t>(worker); i < positions.size();
         i += static_cast<std::size_t>(count)) {
      SetUpPosition(positions[i]);
      Put(out, static_cast<float>(WhiteScore()));
    }
    return out;
  });
  std::vector<float> scores(positions.size());
  for (int worker = 0; worker < workers; worker++) {
    const char* at = answers[worker].data();
    for (std::size_t i = static_cast<std::size_t>(worker); i < positions.size();
         i += static_cast<std::size_t>(workers))
      scores[i] = Take<float>(at);
  }
  return scores;
}

double Error(const std::vector<PackedPosition>& positions, const std::vector<float>& scores, double k,
             bool held_out, long* count) {
  double sum = 0;
  long n = 0;
  for (std::size_t i = 0; i < positions.size(); i++) {
    if (HeldOut(positions[i]) != held_out) continue;
    double d = Sigmoid(k, scores[i]) - ResultOf(positions[i]);
    sum += d * d;
    n++;
  }
  if (count) *count = n;
  return n ? sum / static_cast<double>(n) : 0;
}

// The linear model of the fitted positions: the score at the values
// measured, and its slope in each value that moves it.
struct Model {
  std::vector<float> score, result;
  std::vector<std::uint32_t> start;  // of each position's slopes; one more at the end
  std::vector<std::uint16_t> parameter;
  std::vector<float> slope;
};

Model Measure(const std::vector<PackedPosition>& positions, const std::vector<Parameter>& parameters,
              const EvalWeights& w, int workers) {
  auto answers = InWorkers(workers, [&](int worker, int count) {
    UseTrial(w);
    std::vector<char> out;
    for (std::size_t i = static_cast<std::size_t>(worker); i < positions.size();
         i += static_cast<std::size_t>(count)) {
      if (HeldOut(positions[i])) continue;
      SetUpPosition(positions[i]);
      int base = WhiteScore();
      Put(out, static_cast<std::uint32_t>(i));
      Put(out, static_cast<float>(base));
      std::vector<std::pair<std::uint16_t, float>> slopes;
      for (std::size_t j = 0; j < parameters.size(); j++) {
        const Parameter& p = parameters[j];
        if (!Relevant(p)) continue;
        int old = Get(trial_weights, p);
        Set(trial_weights, p, old + p.step);
        if (p.prepare) PreEvaluate(root_wtm);
        int moved = WhiteScore();
        Set(trial_weights, p, old);
        if (p.prepare) PreEvaluate(root_wtm);
        if (moved != base)
          slopes.emplace_back(static_cast<std::uint16_t>(j),
                              static_cast<float>(moved - base) / static_cast<float>(p.step));
      }
      Put(out, static_cast<std::uint16_t>(slopes.size()));
      for (auto& [j, s] : slopes) {
        Put(out, j);
        Put(out, s);
      }
    }
    return out;
  });
  Model m;
  for (const auto& bytes : answers) {
    const char* at = bytes.data();
    const char* end = at + bytes.size();
    while (at < end) {
      std::uint32_t i = Take<std::uint32_t>(at);
      m.start.push_back(static_cast<std::uint32_t>(m.parameter.size()));
      m.score.push_back(Take<float>(at));
      m.result.push_back(static_cast<float>(ResultOf(positions[i])));
      std::uint16_t n = Take<std::uint16_t>(at);
      for (int e = 0; e < n; e++) {
        m.parameter.push_back(Take<std::uint16_t>(at));
        m.slope.push_back(Take<float>(at));
      }
    }
  }
  m.start.push_back(static_cast<std::uint32_t>(m.parameter.size()));
  return m;
}

// One sweep over the model at the change `delta` from the measured values:
// the error and its gradient and diagonal curvature (Gauss-Newton).
double Sweep(const Model& m, const std::vector<double>& delta, double k, int threads,
             std::vector<double>& gradient, std::vector<double>& curvature) {
  const std::size_t n = m.score.size(), count = delta.size();
  std::vector<std::vector<double>> g(threads, std::vector<double>(count)),
      h(threads, std::vector<double>(count));
  std::vector<double> error(threads);
  const double a = k * std::log(10.0) / 4000.0;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; t++) {
    pool.emplace_back([&, t]() {
      for (std::size_t i = static_cast<std::size_t>(t); i < n; i += static_cast<std::size_t>(threads)) {
        double q = m.score[i];
        for (std::uint32_t e = m.start[i]; e < m.start[i + 1]; e++) q += m.slope[e] * delta[m.parameter[e]];
        double s = Sigmoid(k, q);
        double d = s - m.result[i];
        error[t] += d * d;
        double ds = s * (1 - s) * a;
        for (std::uint32_t e = m.start[i]; e < m.start[i + 1]; e++) {
          g[t][m.parameter[e]] += d * ds * m.slope[e];
          h[t][m.parameter[e]] += ds * ds * m.slope[e] * m.slope[e];
        }
      }
    });
  }
  for (auto& thread : pool) thread.join();
  gradient.assign(count, 0);
  curvature.assign(count, 0);
  double total = 0;
  for (int t = 0; t < threads; t++) {
    total += error[t];
    for (std::size_t j = 0; j < count; j++) {
      gradient[j] += 2 * g[t][j] / static_cast<double>(n);
      curvature[j] += 2 * h[t][j] / static_cast<double>(n);
    }
  }
  return total / static_cast<double>(n);
}
}  // namespace

Errors MeasureErrors(const std::vector<PackedPosition>& positions, const EvalWeights& w, double k,
                     int workers) {
  std::vector<float> scores = Scores(positions, w, workers);
  Errors e{};
  e.fitted = Error(positions, scores, k, false, &e.fitted_count);
  e.held_out = Error(positions, scores, k, true, &e.held_out_count);
  return e;
}

double FitScale(const std::vector<PackedPosition>& positions, const EvalWeights& w, int workers) {
  std::vector<float> scores = Scores(positions, w, workers);
  // Golden-section search of the error in k.
  double lo = 0.05, hi = 4.0;
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
  double f1 = Error(positions, scores, x1, false, nullptr), f2 = Error(positions, scores, x2, false, nullptr);
  for (int i = 0; i < 60; i++) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - ratio * (hi - lo);
      f1 = Error(positions, scores, x1, false, nullptr);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + ratio * (hi - lo);
      f2 = Error(positions, scores, x2, false, nullptr);
    }
  }
  return (lo + hi) / 2;
}

EvalWeights FitWeights(const std::vector<PackedPosition>& positions, const EvalWeights& start, double& k,
                       const FitOptions& options) {
  std::vector<Parameter> parameters;
  const std::string names = "," + options.keep + ",";
  for (const Parameter& p : Parameters()) {
    bool kept = false;
    for (std::size_t at = 0; at + 1 < names.size(); at = names.find(',', at + 1)) {
      std::size_t next = names.find(',', at + 1);
      std::string name = names.substr(at + 1, next - at - 1);
      if (!name.empty() && (name == p.name || (name.back() == '[' && p.name.rfind(name, 0) == 0)))
        kept = true;
    }
    if (!kept) parameters.push_back(p);
  }
  const std::size_t count = parameters.size();
  EvalWeights w = start;
  for (int pass = 1; pass <= options.passes; pass++) {
    Model m = Measure(positions, parameters, w, options.workers);
    std::vector<double> base(count), delta(count, 0), gradient, curvature;
    for (std::size_t j = 0; j < count; j++) base[j] = Get(w, parameters[j]);
    double start_error = 0, error_now = 0, rate = options.rate;
    std::vector<double> kept = delta;
    for (int it = 0; it < options.iterations; it++) {
      double error = Sweep(m, delta, k, options.workers, gradient, curvature);
      if (it == 0) start_error = error_now = error;
      // The values move together and pull on each other (a knight's value
      // and its squares'): a step that made things worse is taken back and
      // the next made shorter.
      if (error > error_now) {
        delta = kept;
        rate *= 0.5;
        error = Sweep(m, delta, k, options.workers, gradient, curvature);
      }
      error_now = error;
      kept = delta;
      for (std::size_t j = 0; j < count; j++) {
        const Parameter& p = parameters[j];
        // The pull towards the starting values, with a scale of ten steps.
        double scale = 10.0 * p.step;
        double offset = base[j] + delta[j] - Get(start, p);
        double g = gradient[j] + 2 * options.prior * offset / (scale * scale);
        double h = curvature[j] + 2 * options.prior / (scale * scale);
        if (h <= 0) continue;
        double value = base[j] + delta[j] - rate * g / h;
        if (value < p.low) value = p.low;
        if (value > p.high) value = p.high;
        delta[j] = value - base[j];
      }
    }
    for (std::size_t j = 0; j < count; j++)
      Set(w, parameters[j], static_cast<int>(std::lround(base[j] + delta[j])));
    // The pawn's value is the unit and stays; the sigmoid's scale is fitted
    // again for the new values, so that the fit need not shrink or swell
    // every other value to change the scale of the whole.
    k = FitScale(positions, w, options.workers);
    std::printf(
        "pass %d: %zu positions, %zu slopes; linear model's error %.6f -> %.6f (step %.3g); K = %.4f\n", pass,
        m.score.size(), m.slope.size(), start_error, error_now, rate, k);
    std::fflush(stdout);
  }
  return w;
}
