// Two ways of doing one piece of work, timed in turns within each benchmark iteration:
// the reference first, then the subject, whose time is the iteration's (the benchmarks
// use manual time). Returns the mean seconds of each.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace qm::bench {

struct MeanSeconds {
  double reference = 0;
  double subject = 0;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Reference, class Subject>
MeanSeconds TimedInTurns(benchmark::State& state, Reference reference, Subject subject) {
  MeanSeconds total;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    reference();
    total.reference += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    subject();
    const double elapsed = SecondsSince(start);
    total.subject += elapsed;
    state.SetIterationTime(elapsed);
  }
  const auto runs = static_cast<double>(state.iterations());
  return {total.reference / runs, total.subject / runs};
}

}  // namespace qm::bench
