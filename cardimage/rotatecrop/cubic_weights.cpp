// CubicWeights, as the kernel gives them for the eleven phases.
#include "rotatecrop/cubic_weights.h"

namespace cardimage {

const int32_t CubicWeights[kTenths + 1][kCubicTaps] = {
    {0, 1024, 0, 0},         // 0
    {-83, 1005, 112, -9},    // 1
    {-131, 950, 238, -33},   // 2
    {-151, 867, 372, -65},   // 3
    {-147, 762, 508, -98},   // 4
    {-128, 640, 640, -128},  // 5
    {-98, 508, 762, -147},   // 6
    {-65, 372, 867, -151},   // 7
    {-33, 238, 950, -131},   // 8
    {-9, 112, 1005, -83},    // 9
    {0, 0, 1024, 0},         // 10
};

}  // namespace cardimage
