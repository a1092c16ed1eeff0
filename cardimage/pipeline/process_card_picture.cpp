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

  // The first stage that returns 0 ends the analysis; it is kept, so a
  // caller can say where no card was found.
  PipelineStage& stoppedAt = analysisState.stoppedAt;
  stoppedAt = !ScanSideEdges(picture)          ? PipelineStage::kSideEdges
              : !ScanTopBottomEdges(picture)   ? PipelineStage::kTopBottomEdges
              : !SelectSides(picture)          ? PipelineStage::kSideSelection
              : !EstimateCardGeometry(picture) ? PipelineStage::kGeometry
                                               : PipelineStage::kNone;
  int done = stoppedAt == PipelineStage::kNone;
  // The rotate-and-crop stage reads the geometry and its row spans, never
  // the edge lists, so those go before it: the lists' fixed growth steps
  // and the border copy are then never held at once, which keeps the peak
  // heap of a small (1-bit) picture down.
  ReleaseEdgeLists();
  if (done) {
    done = RotateCropPicture(picture, result, analysisState.geometry.skewAngle, mode, fillColor,
                             destination) != 0;
    if (!done) stoppedAt = PipelineStage::kRotateCrop;
  }

  ReleaseAnalysisState();
  return done ? 1 : 0;
}

}  // namespace cardimage
