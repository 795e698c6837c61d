// A small benchmark harness that builds the same way natively and under Wine:
// each measurement runs its body in batches until a time budget is spent,
// repeats that a few times, and reports the fastest batch rate (the least
// disturbed by other load on a shared machine).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quorvex::bench {

struct Figure {
  double nanosecondsPerOperation = 0;
};

// Keeps the optimiser from dropping a computed value.
template <typename Value>
inline void KeepAlive(const Value& value) {
  asm volatile("" : : "g"(&value) : "memory");
}

template <typename Body>
Figure Measure(Body&& body, double budgetSeconds = 0.3, int repetitions = 5) {
  using Clock = std::chrono::steady_clock;
  double best = 1e300;
  std::int64_t batch = 1;
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    for (;;) {
      const auto start = Clock::now();
      for (std::int64_t i = 0; i < batch; ++i) body();
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (seconds >= budgetSeconds / repetitions || batch > (std::int64_t{1} << 40)) {
        best = std::min(best, seconds * 1e9 / static_cast<double>(batch));
        break;
      }
      batch *= 2;
    }
  }
  return Figure{best};
}

inline void Report(const std::string& name, const Figure& figure, const Figure* baseline = nullptr) {
  if (baseline) {
    std::printf("%-52s %14.1f ns/op   ratio to baseline %.2fx\n", name.c_str(), figure.nanosecondsPerOperation,
                figure.nanosecondsPerOperation / baseline->nanosecondsPerOperation);
  } else {
    std::printf("%-52s %14.1f ns/op\n", name.c_str(), figure.nanosecondsPerOperation);
  }
  std::fflush(stdout);
}

}  // namespace quorvex::bench
