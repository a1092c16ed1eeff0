#include "analysis/analysis_state.h"

namespace cardimage {

AnalysisState analysisState{};

}  // namespace cardimage
