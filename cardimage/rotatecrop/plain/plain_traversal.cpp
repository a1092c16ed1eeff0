// The plain traversal: see plain_traversal.h.
#include "rotatecrop/plain/plain_traversal.h"

#include <stdlib.h>

#include <math.h>

#include "analysis/analysis_state.h"
#include "rotatecrop/method_frame.h"
#include "rotatecrop/tenth_table.h"

namespace cardimage {
namespace plain {
namespace {

struct Traversal {
  const BitmapImage& bordered;
  const CardGeometry& card;
  const Sampling& sampling;
  BitmapImage& result;
  StepTables steps;
  // The last unmirrored point: whether it lay on the card, and its phases.
  bool partnerOnCard;
  int partnerPhaseX, partnerPhaseY;

  bool OnCard(int x, int y) const {
    return x >= 0 && y >= 0 && y >= card.firstRow && y <= card.lastRow && x >= card.rowSpans[y].left &&
           x <= card.rowSpans[y].right;
  }

  // The source point at offsets (u, v) from the centre, or the centre
  // minus them (mirrored); false when it is off the card.
  bool Locate(double u, double v, bool mirrored, SourcePoint& point) const {
    if (!sampling.interpolating) {
      const int du = static_cast<int>(u);
      const int dv = static_cast<int>(v);
      point = SourcePoint{mirrored ? card.centerX - du : card.centerX + du,
                          mirrored ? card.centerY - dv : card.centerY + dv, 0, 0};
      return OnCard(point.x, point.y);
    }
    const double X = mirrored ? card.centerX - u : card.centerX + u;
    const double Y = mirrored ? card.centerY - v : card.centerY + v;
    if (!(X >= 0.0 && Y >= 0.0)) return false;
    const int x = static_cast<int>(X);
    const int y = static_cast<int>(Y);
    if (!OnCard(x, y)) return false;
    point = SourcePoint{x, y, static_cast<int>((X - x) * 10.0), static_cast<int>((Y - y) * 10.0)};
    return true;
  }

  // One point, written into output pixel (x, y) when it lies on the card.
  void Visit(int x, int y, double u, double v, bool mirrored) {
    if (!mirrored) partnerOnCard = false;
    SourcePoint point;
    if (!Locate(u, v, mirrored, point)) return;
    if (sampling.interpolating && !mirrored) {
      partnerOnCard = true;
      partnerPhaseX = point.phaseX;
      partnerPhaseY = point.phaseY;
    } else if (sampling.interpolating && partnerOnCard) {
      point.phaseX = kTenths - partnerPhaseX;
      point.phaseY = kTenths - partnerPhaseY;
    }
    sampling.write(bordered, point, result.pixels + static_cast<size_t>(y) * result.stride, x);
  }

  // The points A-type (row halfH + i at column halfW + j) and C-type (row
  // halfH - i) of one step, or their mirror images.
  void VisitA(int x, int y, int i, int j, bool mirrored) {
    Visit(x, y, steps.s[i] + steps.c[j], steps.c[i] - steps.s[j], mirrored);
  }
  void VisitC(int x, int y, int i, int j, bool mirrored) {
    Visit(x, y, steps.c[j] - steps.s[i], -steps.s[j] - steps.c[i], mirrored);
  }

  void Run() {
    const int W = result.width, H = result.height;
    const int halfW = (W - 1) >> 1, halfH = (H - 1) >> 1;
    const bool evenW = W % 2 == 0, evenH = H % 2 == 0;
    for (int i = 0; i <= halfH; ++i) {
      for (int j = 0; j <= halfW; ++j) {
        VisitA(halfW + j, halfH + i, i, j, false);  // A
        VisitA(halfW - j, halfH - i, i, j, true);   // B
        VisitC(halfW + j, halfH - i, i, j, false);  // C
        VisitC(halfW - j, halfH + i, i, j, true);   // D
      }
      if (evenW) {
        VisitA(W - 1, halfH + i, i, halfW + 1, false);
        VisitC(W - 1, halfH - i, i, halfW + 1, false);
      }
    }
    if (!evenH) return;
    const int i = halfH + 1;
    for (int j = 0; j <= halfW; ++j) {
      VisitA(halfW + j, H - 1, i, j, false);
      VisitC(halfW - j, H - 1, i, j, true);
    }
    if (evenW) VisitA(W - 1, H - 1, i, halfW + 1, false);
  }
};

}  // namespace

int RunPlainTraversal(const BitmapImage& bordered, BitmapImage& result, double theta,
                      const unsigned char* fillColor, ResultDestination destination,
                      const Sampling& sampling) {
  const CardGeometry& geometry = analysisState.geometry;
  bool inPlace = false;
  if (!PrepareResult(geometry, bordered, sampling.bitCount, fillColor, true, destination, result, inPlace)) {
    return 0;
  }
  StepTables steps;
  double* tables = MakeStepTables(StepCount(result.width, result.height), cos(theta), sin(theta), steps);
  if (tables == nullptr) return 0;
  if (inPlace) PlaceResultInDestination(destination, fillColor, true, result);
  Traversal traversal{bordered, geometry, sampling, result, steps, false, 0, 0};
  traversal.Run();
  free(tables);
  return 1;
}

}  // namespace plain
}  // namespace cardimage
