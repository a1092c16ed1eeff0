// Draws synthetic scans (see synthetic_scan.h). Every value is computed
// with double additions, multiplications and divisions in a fixed order,
// and the noise comes from a 32-bit xorshift generator, so the bytes are
// the same on every target.
#include "synthetic_scan.h"

#include <math.h>

namespace synthscan {
namespace {

const double kPi = 3.14159265358979323846;
const int kSeriesTerms = 24;  // Taylor terms; |x| <= pi/2 needs far fewer

// A small random generator of our own: the platform's generators and
// distributions differ between targets.
struct NoiseSource {
  uint32_t state;
};

NoiseSource SeedNoise(uint32_t seed) {
  // Spread the seed's bits (a 32-bit finaliser), and never start at 0,
  // which xorshift cannot leave.
  uint32_t z = seed + 0x9E3779B9u;
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  z ^= z >> 16;
  NoiseSource noise;
  noise.state = z != 0 ? z : 0x6D2B79F5u;
  return noise;
}

uint32_t NextNoise(NoiseSource& noise) {
  uint32_t x = noise.state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  noise.state = x;
  return x;
}

// A value in -amplitude .. +amplitude from the bits of r.
int NoiseValue(uint32_t r, int amplitude) {
  if (amplitude <= 0) return 0;
  return static_cast<int>(r % static_cast<uint32_t>(2 * amplitude + 1)) - amplitude;
}

double Clamp01(double v) {
  if (v < 0.0) return 0.0;
  if (v > 1.0) return 1.0;
  return v;
}

// Share of the pixel at local (p, q) that lies inside the axis-aligned box
// centred on the origin with half sizes halfP, halfQ: the box filter of a
// pixel, exact for edges along the axes and close for turned ones.
double BoxCoverage(double p, double q, double halfP, double halfQ) {
  double cp = Clamp01(halfP + 0.5 - fabs(p));
  if (cp == 0.0) return 0.0;
  return cp * Clamp01(halfQ + 0.5 - fabs(q));
}

// Coverage of the box from p0 to p1 and from q0 to q1.
double RectCoverage(double p, double q, double p0, double p1, double q0, double q1) {
  double halfP = (p1 - p0) / 2.0;
  double halfQ = (q1 - q0) / 2.0;
  return BoxCoverage(p - (p0 + halfP), q - (q0 + halfQ), halfP, halfQ);
}

// Triangle wave of period 1 in -1 .. 1: a smooth-looking surface texture
// without trigonometry.
double TriangleWave(double t) {
  double f = t - floor(t);
  return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
}

// How much of the pixel at card-local (p, q) is print: a photo block on
// the left and five text lines on the right of the card.
double PrintCoverage(double p, double q, double w, double h) {
  double cover = RectCoverage(p, q, -0.40 * w, -0.12 * w, -0.28 * h, 0.30 * h);
  for (int line = 0; line < 5; ++line) {
    double q0 = -0.25 * h + line * 0.12 * h;
    double c = RectCoverage(p, q, 0.0, (0.38 - line * 0.04) * w, q0, q0 + 0.05 * h);
    if (c > cover) cover = c;
  }
  return cover;
}

int RoundToByte(double v) {
  if (v <= 0.0) return 0;
  if (v >= 255.0) return 255;
  return static_cast<int>(v + 0.5);
}

uint8_t ClampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

void SineCosineDegrees(double degrees, double* sine, double* cosine) {
  // Bring the angle into -180 .. 180, then into -90 .. 90 with
  // sin(180 - d) = sin d and cos(180 - d) = -cos d, and sum the series.
  double d = degrees - 360.0 * floor((degrees + 180.0) / 360.0);
  double cosineSign = 1.0;
  if (d > 90.0) {
    d = 180.0 - d;
    cosineSign = -1.0;
  } else if (d < -90.0) {
    d = -180.0 - d;
    cosineSign = -1.0;
  }
  double r = d * (kPi / 180.0);
  double r2 = r * r;
  double sinTerm = r;
  double cosTerm = 1.0;
  double s = 0.0;
  double c = 0.0;
  for (int k = 0; k < kSeriesTerms; ++k) {
    s += sinTerm;
    c += cosTerm;
    sinTerm = -sinTerm * r2 / ((2.0 * k + 2.0) * (2.0 * k + 3.0));
    cosTerm = -cosTerm * r2 / ((2.0 * k + 1.0) * (2.0 * k + 2.0));
  }
  *sine = s;
  *cosine = cosineSign * c;
}

int ScanStride(int width, int bitCount) {
  if (width < 0) return 0;
  switch (bitCount) {
    case 24:
      return (3 * width + 3) & ~3;
    case 8:
      return (width + 3) & ~3;
    case 1:
      return (width + 31) / 32 * 4;
    default:
      return 0;
  }
}

SyntheticScanRecipe CenteredCardRecipe(int width, int height, int bitCount, double cardWidth,
                                       double cardHeight, double angleDegrees, uint32_t seed) {
  SyntheticScanRecipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.bitCount = bitCount;
  recipe.cardWidth = cardWidth;
  recipe.cardHeight = cardHeight;
  recipe.angleDegrees = angleDegrees;
  recipe.centerX = (width - 1) / 2.0;
  recipe.centerY = (height - 1) / 2.0;
  recipe.seed = seed;
  return recipe;
}

SyntheticScan MakeSyntheticScan(const SyntheticScanRecipe& recipe) {
  SyntheticScan scan;
  double sine = 0.0;
  double cosine = 1.0;
  SineCosineDegrees(recipe.angleDegrees, &sine, &cosine);
  double halfW = recipe.cardWidth / 2.0;
  double halfH = recipe.cardHeight / 2.0;
  // The outline lies half a pixel beyond the outermost pixel centres.
  double outlineHalfW = halfW + 0.5;
  double outlineHalfH = halfH + 0.5;

  // The truth: card-local corner (p, q) lies at
  // (cx + p cos a + q sin a, cy - p sin a + q cos a).
  const double cornerP[4] = {-halfW, halfW, halfW, -halfW};
  const double cornerQ[4] = {-halfH, -halfH, halfH, halfH};
  for (int k = 0; k < 4; ++k) {
    scan.truth.corners[k].x = recipe.centerX + (cornerP[k] * cosine + cornerQ[k] * sine);
    scan.truth.corners[k].y = recipe.centerY + (cornerQ[k] * cosine - cornerP[k] * sine);
  }
  scan.truth.center.x = recipe.centerX;
  scan.truth.center.y = recipe.centerY;
  scan.truth.cardWidth = recipe.cardWidth;
  scan.truth.cardHeight = recipe.cardHeight;
  scan.truth.angleDegrees = recipe.angleDegrees;
  scan.truth.skewDegrees = recipe.angleDegrees - 360.0 * floor(recipe.angleDegrees / 360.0);

  int stride = ScanStride(recipe.width, recipe.bitCount);
  if (stride == 0 || recipe.width <= 0 || recipe.height <= 0) return scan;
  scan.width = recipe.width;
  scan.height = recipe.height;
  scan.bitCount = recipe.bitCount;
  scan.stride = stride;
  scan.pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(recipe.height), 0);

  NoiseSource noise = SeedNoise(recipe.seed);
  for (int y = 0; y < recipe.height; ++y) {
    uint8_t* row = scan.pixels.data() + static_cast<size_t>(y) * stride;
    double dy = y - recipe.centerY;
    for (int x = 0; x < recipe.width; ++x) {
      uint32_t r = NextNoise(noise);
      double dx = x - recipe.centerX;
      // Card-local coordinates: the inverse turn.
      double p = dx * cosine - dy * sine;
      double q = dx * sine + dy * cosine;
      double background = recipe.backgroundLevel + NoiseValue(r, recipe.backgroundNoise);
      double grey = background;
      double cover = BoxCoverage(p, q, outlineHalfW, outlineHalfH);
      if (cover > 0.0) {
        double texture = (TriangleWave(p / 41.0) + TriangleWave(q / 29.0)) / 2.0;
        double surface = recipe.cardLevel + recipe.cardTexture * texture + NoiseValue(r >> 16, 3);
        if (recipe.withPrint) {
          double ink = PrintCoverage(p, q, recipe.cardWidth, recipe.cardHeight);
          surface = surface * (1.0 - ink) + recipe.printLevel * ink;
        }
        grey = background + cover * (surface - background);
      }
      int level = RoundToByte(grey);
      switch (recipe.bitCount) {
        case 8:
          row[x] = static_cast<uint8_t>(level);
          break;
        case 24:
          // A slightly warm card on a slightly cool background; the luma
          // stays close to the grey level.
          row[3 * x + 0] = ClampByte(level - 10);
          row[3 * x + 1] = static_cast<uint8_t>(level);
          row[3 * x + 2] = ClampByte(level + 6);
          break;
        case 1:
          if (level >= 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
          break;
      }
    }
  }
  return scan;
}

BitmapImage ImageOf(SyntheticScan& scan) {
  BitmapImage image{};
  image.width = scan.width;
  image.height = scan.height;
  image.bitCount = scan.bitCount;
  image.stride = scan.stride;
  image.imageSize = scan.stride * scan.height;
  image.pixels = scan.pixels.empty() ? nullptr : scan.pixels.data();
  scan.rowTable.assign(static_cast<size_t>(scan.height), nullptr);
  for (int y = 0; y < scan.height; ++y) {
    scan.rowTable[y] = image.pixels + static_cast<size_t>(y) * scan.stride;
  }
  image.rows = scan.rowTable.empty() ? nullptr : scan.rowTable.data();
  return image;
}

}  // namespace synthscan
