// The analysis state: the one process-wide record that the card image
// library's stages share while a picture is processed (the edge point and
// segment lists, the side lists, the side lines and CardGeometry). Keeping
// it in one record makes it easy to see, to reset and to inspect in tests.
#pragma once

#include "analysis/card_geometry.h"

namespace cardimage {

struct AnalysisState {
  CardGeometry geometry;
};

// The process's single instance; zero when the library is loaded.
extern AnalysisState analysisState;

}  // namespace cardimage
