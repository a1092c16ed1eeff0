// The whole analysis on synthetic scans: cards turned by known angles, in
// all three depths. The skew must come within 0.2 degrees of the truth and
// every corner within 2 pixels. The worst errors are printed.
#include <math.h>
#include <stdio.h>

#include "analysis/side_line.h"
#include "analysis_fixture.h"
#include "synthetic_scan.h"

namespace cardimage_test {
namespace {

using cardimage::analysisState;

// Draws cards with a known place and turn, runs the analysis stages on them and measures how far
// the reported skew and corners lie from the truth kept with each scan. Measure handles one scan
// and reads its results from the shared analysisState; the test loops over depths, sizes and
// angles and keeps the worst errors of each depth.
const double kSkewToleranceDegrees = 0.2;
const double kCornerTolerancePixels = 2.0;

struct Errors {
  double skew = 0.0;    // degrees
  double corner = 0.0;  // pixels
};

// Distance from p to the nearest true corner.
double NearestCornerDistance(const cardimage::EdgePoint& p, const synthscan::ScanTruth& t) {
  double best = 1e300;
  for (const auto& c : t.corners) {
    double d = hypot(p.x - c.x, p.y - c.y);
    if (d < best) best = d;
  }
  return best;
}

// The difference is brought into -180 .. 180 before its size is taken, because angles near 0 and
// near 360 are neighbours: 359.9 found for a truth of 0.1 differs by 359.8, which becomes -0.2 and
// so an error of 0.2.
double SkewErrorDegrees(double skewRadians, double truthDegrees) {
  double d = skewRadians * cardimage::kDegreesPerRadian - truthDegrees;
  while (d > 180.0) d -= 360.0;
  while (d <= -180.0) d += 360.0;
  return fabs(d);
}

class SyntheticAccuracyTest : public AnalysisTest {
 protected:
  // Analyses one scan; returns false (with a failure) if a stage stops.
  bool Measure(const synthscan::SyntheticScanSpec& spec, Errors* errors) {
    synthscan::SyntheticScan scan = synthscan::MakeSyntheticScan(spec);
    // picture points into scan's pixels and row table, so scan has to live until the stages are
    // done.
    BitmapImage picture = synthscan::ImageOf(scan);
    int stages = RunStages(picture);
    EXPECT_EQ(stages, 4) << "bits " << spec.bitCount << " angle " << spec.angleDegrees;
    if (stages != 4) return false;
    const cardimage::CardCorners& c = analysisState.corners;
    errors->skew = SkewErrorDegrees(analysisState.geometry.skewAngle, scan.truth.skewDegrees);
    errors->corner = 0.0;
    // Found corners are named by side and true ones by their place on the upright card, so they
    // are paired by distance, not by name.
    for (const auto* p : {&c.left, &c.top, &c.right, &c.bottom}) {
      double d = NearestCornerDistance(*p, scan.truth);
      if (d > errors->corner) errors->corner = d;
    }
    // Released only after both errors are copied out, since c refers into this state.
    cardimage::ReleaseAnalysisState();
    return true;
  }
};

TEST_F(SyntheticAccuracyTest, TurnedCardsInAllDepthsMeetTheTolerances) {
  struct Size {
    int width, height;
    double cardWidth, cardHeight;
  };
  const Size sizes[] = {{1300, 900, 1100, 700}, {800, 600, 600, 380}};
  const int depths[] = {8, 24, 1};
  for (int bits : depths) {
    Errors worst;
    double worstSkewAngle = 0.0, worstCornerAngle = 0.0;
    for (const Size& size : sizes) {
      // Counted in whole tenths so the angles carry no summed rounding: -10.0 to 10.0 in steps of
      // 0.5, 41 angles a size.
      for (int tenth = -100; tenth <= 100; tenth += 5) {
        double angle = tenth / 10.0;
        synthscan::SyntheticScanSpec spec = synthscan::CenteredCardSpec(
            size.width, size.height, bits, size.cardWidth, size.cardHeight, angle,
            static_cast<uint32_t>(1000 + tenth));
        Errors e;
        // Measure has already recorded the failure; e holds no measured values then, and the other
        // angles still run.
        if (!Measure(spec, &e)) continue;
        EXPECT_LE(e.skew, kSkewToleranceDegrees) << "bits " << bits << " angle " << angle;
        EXPECT_LE(e.corner, kCornerTolerancePixels) << "bits " << bits << " angle " << angle;
        if (e.skew > worst.skew) worst.skew = e.skew, worstSkewAngle = angle;
        if (e.corner > worst.corner) worst.corner = e.corner, worstCornerAngle = angle;
      }
    }
    printf("[ worst    ] %2d bit: skew %.4f deg (at %.1f), corner %.3f px (at %.1f)\n", bits,
           worst.skew, worstSkewAngle, worst.corner, worstCornerAngle);
  }
}

}  // namespace
}  // namespace cardimage_test
