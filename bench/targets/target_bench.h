// What the target benchmarks share: the pictures they run on and the
// line protocol through which a driver (scripts/bench_targets.py) times
// two programs' calls alternately, so that a slow spell of a shared
// machine falls on both sides of a ratio.
//
// A program lists its measurements on standard output, one line
// "case NAME" each, then "ready" (lines "note TEXT" before it are for the
// reader). The driver then sends lines "K R": the
// program runs measurement K R times (once more before the first time,
// untimed) and answers "K" and the R wall times in milliseconds. "quit"
// ends it. Names are KIND/METHOD/PICTURE or KIND/PICTURE with PICTURE as
// in bench/carvell_scan_cases.h ("8bit/1300x900/+3deg").
#pragma once

#include <stdio.h>
#include <string.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../carvell_scan_cases.h"
#include "synthetic_scan.h"

namespace bench {

// One measurement: prepare runs before every timed call, untimed (a fresh
// copy of a picture that the call changes); run is what is timed.
struct Measurement {
  std::string name;
  std::function<void()> prepare;
  std::function<void()> run;
};

// The scans of kScans at kAngles, 8 and 24 bits, made once; the same
// bytes on every target (synthetic_scan.h).
struct TargetScan {
  ScanCase scanCase;
  double angle;
  synthscan::SyntheticScan scan;
  std::string picture;  // PictureName
};

inline std::vector<TargetScan> MakeTargetScans() {
  std::vector<TargetScan> scans;
  for (const ScanCase& c : kScans) {
    for (double angle : kAngles) {
      for (int bitCount : {8, 24}) {
        scans.push_back(TargetScan{c, angle,
                                   synthscan::MakeSyntheticScan(synthscan::CenteredCardRecipe(
                                       c.width, c.height, bitCount, c.cardWidth, c.cardHeight, angle, 7)),
                                   PictureName(c, bitCount, angle)});
      }
    }
  }
  return scans;
}

// Lists the measurements, then answers the driver's requests until "quit"
// or the end of the input.
inline int ServeMeasurements(std::vector<Measurement>& measurements) {
  for (const Measurement& m : measurements) printf("case %s\n", m.name.c_str());
  printf("ready\n");
  fflush(stdout);
  std::vector<bool> warm(measurements.size(), false);
  char line[128];
  while (fgets(line, sizeof line, stdin) != nullptr) {
    if (strncmp(line, "quit", 4) == 0) break;
    unsigned index = 0, repeats = 0;
    if (sscanf(line, "%u %u", &index, &repeats) != 2 || index >= measurements.size()) {
      printf("error %s", line);
      fflush(stdout);
      continue;
    }
    Measurement& m = measurements[index];
    if (!warm[index]) {
      m.prepare();
      m.run();
      warm[index] = true;
    }
    std::string answer = std::to_string(index);
    for (unsigned r = 0; r < repeats; ++r) {
      m.prepare();
      const auto start = std::chrono::steady_clock::now();
      m.run();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      char time[32];
      snprintf(time, sizeof time, " %.4f", ms);
      answer += time;
    }
    printf("%s\n", answer.c_str());
    fflush(stdout);
  }
  return 0;
}

}  // namespace bench
