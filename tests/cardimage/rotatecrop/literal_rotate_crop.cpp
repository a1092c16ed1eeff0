// The literal traversal: see literal_rotate_crop.h.
#include "literal_rotate_crop.h"

#include <math.h>
#include <string.h>

#include "rotatecrop/cubic_weights.h"
#include "rotatecrop/tenth_table.h"

namespace rotatecrop_test {
namespace {

using cardimage::CardGeometry;

// Holds one run: Run walks the output outward from its centre and passes each point to Handle,
// which finds the source position, tests it against the card and writes the sample. Points off the
// card write nothing, so out must already hold the fill colour. cosTheta and sinTheta must be set
// before Run.
struct Traversal {
  const BitmapImage& bordered;
  const CardGeometry& g;
  Sampling sampling;
  int bitCount;
  LiteralResult& out;
  // c[k] and s[k] are k steps of the cosine and sine, so a point's offset needs only additions.
  std::vector<double> c, s;
  // Partner state: set when the last A, C or even-row A-type point passed.
  bool partnerPassed = false;
  int partnerPhaseX = 0, partnerPhaseY = 0;

  int BytesPerPixel() const { return bitCount / 8; }

  unsigned char SourceByte(int x, int y, int channel) const {
    // Source pixel (x, y) is pixel (x + 8, y + 8) of the border copy.
    return bordered.rows[y + 8][(x + 8) * BytesPerPixel() + channel];
  }

  bool SourceBit(int x, int y) const {
    return (bordered.rows[y + 8][(x + 8) / 8] & (0x80 >> ((x + 8) % 8))) != 0;
  }

  // The row tests come first because y indexes rowSpans.
  bool OnCard(int x, int y) const {
    return x >= 0 && y >= 0 && y >= g.firstRow && y <= g.lastRow && x >= g.rowSpans[y].left &&
           x <= g.rowSpans[y].right;
  }

  void WriteByte(int ox, int oy, int channel, unsigned char value) {
    out.pixels[oy * out.stride + ox * BytesPerPixel() + channel] = value;
  }

  // Each share is rounded on its own, so equal levels can change: four 255s at phases (5, 5) give
  // 127 + 127 = 254 per row, then 254 again. Row sums stay within 255 and can index the table.
  unsigned char Bilinear(int xi, int yi, int px, int py, int ch) const {
    const auto& T = cardimage::TenthTable.share;
    int top = T[10 - px][SourceByte(xi, yi, ch)] + T[px][SourceByte(xi + 1, yi, ch)];
    int bottom = T[10 - px][SourceByte(xi, yi + 1, ch)] + T[px][SourceByte(xi + 1, yi + 1, ch)];
    return static_cast<unsigned char>(T[10 - py][top] + T[py][bottom]);
  }

  // Each row sum loses its fraction before the vertical pass: a flat 200 at phases (3, 3) gives
  // 204600 >> 10 = 199, then 198. Rows may leave 0..255; only the total is clamped, at 255 * 1024.
  unsigned char Bicubic(int xi, int yi, int px, int py, int ch) const {
    const int32_t* wx = cardimage::CubicWeights[px];
    const int32_t* wy = cardimage::CubicWeights[py];
    int32_t h[4];
    for (int r = 0; r < 4; ++r) {
      int32_t sum = 0;
      for (int t = 0; t < 4; ++t) sum += wx[t] * SourceByte(xi - 1 + t, yi - 1 + r, ch);
      h[r] = sum >> 10;
    }
    int32_t total = wy[0] * h[0] + wy[1] * h[1] + wy[2] * h[2] + wy[3] * h[3];
    if (total < 0) total = 0;
    if (total > 261120) total = 261120;
    return static_cast<unsigned char>(total >> 10);
  }

  // One point. mirrored: the centre minus (u, v) (B and D types).
  // role: 0 takes own phases, 1 sets the partner flag (A, C, even-row A),
  // 2 uses the partner's complement (B, D, even-row D).
  void Handle(int ox, int oy, double u, double v, bool mirrored, int role) {
    // Cleared before the early returns, so when this point is off the card its partner keeps its
    // own phases.
    if (role == 1) partnerPassed = false;
    if (sampling == Sampling::kNearest || bitCount == 1) {
      // Truncates the offset, not the position: centre 100 and u = -2.75 give 98, where the
      // interpolating path below gets 97.
      int x = mirrored ? g.centerX - static_cast<int>(u) : g.centerX + static_cast<int>(u);
      int y = mirrored ? g.centerY - static_cast<int>(v) : g.centerY + static_cast<int>(v);
      if (!OnCard(x, y)) return;
      if (bitCount == 1) {
        unsigned char& byte = out.pixels[oy * out.stride + ox / 8];
        unsigned char mask = static_cast<unsigned char>(0x80 >> (ox % 8));
        // Clear bits are written too, since the fill may have set them.
        byte = SourceBit(x, y) ? (byte | mask) : (byte & ~mask);
      } else {
        for (int ch = 0; ch < BytesPerPixel(); ++ch) WriteByte(ox, oy, ch, SourceByte(x, y, ch));
      }
      return;
    }
    double X = mirrored ? g.centerX - u : g.centerX + u;
    double Y = mirrored ? g.centerY - v : g.centerY + v;
    // Tested before truncation, which would turn -0.5 into column 0.
    if (!(X >= 0.0 && Y >= 0.0)) return;
    int xi = static_cast<int>(X);
    int yi = static_cast<int>(Y);
    if (!OnCard(xi, yi)) return;
    int px = static_cast<int>((X - xi) * 10.0);
    int py = static_cast<int>((Y - yi) * 10.0);
    if (role == 1) {
      partnerPassed = true;
      partnerPhaseX = px;
      partnerPhaseY = py;
    } else if (role == 2 && partnerPassed) {
      // The complement can differ from the point's own phase: with centre 100 and u = -2.75 the
      // partner at 97.25 has phase 2, so this point at 102.75 takes 8, not 7. A partner phase of 0
      // gives 10.
      px = 10 - partnerPhaseX;
      py = 10 - partnerPhaseY;
    }
    for (int ch = 0; ch < BytesPerPixel(); ++ch) {
      WriteByte(ox, oy, ch,
                sampling == Sampling::kBilinear ? Bilinear(xi, yi, px, py, ch) : Bicubic(xi, yi, px, py, ch));
    }
  }

  void Run() {
    const int W = out.width, H = out.height;
    const int halfW = (W - 1) >> 1, halfH = (H - 1) >> 1;
    const int N = (halfW > halfH ? halfW : halfH) + 10;
    c.assign(N + 1, 0.0);
    s.assign(N + 1, 0.0);
    // theta is applied by the caller through cosTheta / sinTheta.
    for (int k = 1; k <= N; ++k) {
      // Running sums can differ from k * cosTheta in the last bits, enough to move a truncated
      // coordinate.
      c[k] = c[k - 1] + cosTheta;
      s[k] = s[k - 1] + sinTheta;
    }
    const bool evenW = W % 2 == 0, evenH = H % 2 == 0;
    // On the axes (i or j = 0) points share output pixels and the last one written stays, so the
    // order of the four calls matters.
    for (int i = 0; i <= halfH; ++i) {
      for (int j = 0; j <= halfW; ++j) {
        double uA = s[i] + c[j], vA = c[i] - s[j];
        double uC = c[j] - s[i], vC = -s[j] - c[i];
        Handle(halfW + j, halfH + i, uA, vA, false, 1);
        Handle(halfW - j, halfH - i, uA, vA, true, 2);
        Handle(halfW + j, halfH - i, uC, vC, false, 1);
        Handle(halfW - j, halfH + i, uC, vC, true, 2);
      }
      // With W = 8, halfW is 3 and the loop reaches columns 0..6; column 7 has no mirrored point.
      if (evenW) {
        int j = halfW + 1;
        Handle(W - 1, halfH + i, s[i] + c[j], c[i] - s[j], false, 1);
        Handle(W - 1, halfH - i, c[j] - s[i], -s[j] - c[i], false, 1);
      }
    }
    if (evenH) {
      int i = halfH + 1;
      for (int j = 0; j <= halfW; ++j) {
        Handle(halfW + j, H - 1, s[i] + c[j], c[i] - s[j], false, 1);
        // With no C point in this row, the partner is the A-type point just handled.
        Handle(halfW - j, H - 1, c[j] - s[i], -s[j] - c[i], true, 2);
      }
      if (evenW) {
        int j = halfW + 1;
        Handle(W - 1, H - 1, s[i] + c[j], c[i] - s[j], false, 1);
      }
    }
  }

  double cosTheta = 0.0, sinTheta = 0.0;
};

}  // namespace

LiteralResult LiteralRotateCrop(const BitmapImage& bordered, const CardGeometry& geometry, double theta,
                                Sampling sampling, int bitCount, const unsigned char* fillColor) {
  LiteralResult out;
  out.width = geometry.sideLength2;
  out.height = geometry.sideLength1;
  // Rows are padded to four bytes: 33 one-bit pixels take 8.
  if (bitCount == 24) out.stride = (3 * out.width + 3) & ~3;
  if (bitCount == 8) out.stride = (out.width + 3) & ~3;
  if (bitCount == 1) out.stride = (out.width + 31) / 32 * 4;
  out.pixels.assign(static_cast<size_t>(out.stride) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    if (bitCount == 24) {
      for (int x = 0; x < out.width; ++x) memcpy(&out.pixels[y * out.stride + 3 * x], fillColor, 3);
    } else {
      // Fills the padding as well, while 24-bit padding stays 0.
      memset(&out.pixels[y * out.stride], fillColor[0], out.stride);
    }
  }
  Traversal t{bordered, geometry, sampling, bitCount, out, {}, {}};
  t.cosTheta = cos(theta);
  t.sinTheta = sin(theta);
  t.Run();
  return out;
}

}  // namespace rotatecrop_test
