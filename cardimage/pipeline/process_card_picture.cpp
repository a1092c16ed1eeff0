// ProcessCardPicture: the order of the stages.
#include "pipeline/process_card_picture.h"

#include "analysis/analysis_state.h"
#include "analysis/estimate_card_geometry.h"
#include "analysis/scan_side_edges.h"
#include "analysis/scan_top_bottom_edges.h"
#include "analysis/select_sides.h"
#include "rotatecrop/rotate_crop.h"

namespace cardimage {

int ProcessCardPicture(const BitmapImage& picture, BitmapImage& result, int mode,
                       const unsigned char* fillColor, ResultDestination destination) {
  ResetAnalysisState(&picture);
  analysisState.scanWindow = ScanWindow{0, picture.width - 1, 0, picture.height - 1};

  int done = ScanSideEdges(picture) && ScanTopBottomEdges(picture) && SelectSides(picture) &&
             EstimateCardGeometry(picture);
  // The rotate-and-crop stage reads the geometry and its row spans, never
  // the edge lists, so those go before it: the lists' fixed growth steps
  // and the border copy are then never held at once, which keeps the peak
  // heap of a small (1-bit) picture down.
  ReleaseEdgeLists();
  if (done) {
    done = RotateCropPicture(picture, result, analysisState.geometry.skewAngle, mode, fillColor,
                             destination) != 0;
  }

  ReleaseAnalysisState();
  return done ? 1 : 0;
}

}  // namespace cardimage
