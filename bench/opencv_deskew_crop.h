// The deskew-and-crop pipeline a user would write with OpenCV, the peer of
// Carvell's benchmarks: threshold (of the grey level, for colour
// pictures), external contours, the largest contour's minAreaRect and
// warpAffine into its size with INTER_CUBIC, INTER_LINEAR or
// INTER_NEAREST for Carvell's methods 1, 2 and 3. Built against Debian's
// OpenCV for both the 64-bit and the 32-bit x86 peer.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "carvell_scan_cases.h"

namespace bench {

// OpenCV's interpolation for each of Carvell's methods.
inline int OpenCvInterpolation(int mode) {
  return mode == 1 ? cv::INTER_CUBIC : mode == 2 ? cv::INTER_LINEAR : cv::INTER_NEAREST;
}

// grey and binary are work pictures kept between calls, as a user's loop
// would keep them.
inline void OpenCvDeskewCrop(const cv::Mat& source, int interpolation, cv::Mat& grey, cv::Mat& binary,
                             cv::Mat& result) {
  const cv::Mat* level = &source;
  if (source.channels() == 3) {
    cv::cvtColor(source, grey, cv::COLOR_BGR2GRAY);
    level = &grey;
  }
  cv::threshold(*level, binary, kThreshold, 255, cv::THRESH_BINARY);
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(binary, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  if (contours.empty()) {
    result.release();
    return;
  }
  size_t largest = 0;
  double largestArea = -1.0;
  for (size_t k = 0; k < contours.size(); ++k) {
    const double area = cv::contourArea(contours[k]);
    if (area > largestArea) {
      largestArea = area;
      largest = k;
    }
  }
  cv::RotatedRect box = cv::minAreaRect(contours[largest]);
  float angle = box.angle;
  cv::Size2f size = box.size;
  if (size.width < size.height) {
    angle -= 90.0f;
    std::swap(size.width, size.height);
  }
  cv::Mat turn = cv::getRotationMatrix2D(box.center, angle, 1.0);
  turn.at<double>(0, 2) += size.width / 2.0 - box.center.x;
  turn.at<double>(1, 2) += size.height / 2.0 - box.center.y;
  cv::warpAffine(source, result, turn, cv::Size(cvRound(size.width), cvRound(size.height)), interpolation,
                 cv::BORDER_CONSTANT, cv::Scalar::all(0));
}

// A picture's pixels as OpenCV sees them (8-bit grey or 24-bit BGR rows).
inline cv::Mat OpenCvPicture(int width, int height, int bitCount, const uint8_t* pixels, int stride) {
  return cv::Mat(height, width, bitCount == 24 ? CV_8UC3 : CV_8UC1, const_cast<uint8_t*>(pixels),
                 static_cast<size_t>(stride));
}

}  // namespace bench
