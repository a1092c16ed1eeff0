// Dialog base units of a font and the dialog-unit to pixel mapping.
#include "dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

namespace demo_qt {
namespace {

// MulDiv as Windows rounds it: the exact quotient, rounded half away from
// zero. Dialog units and base units are never negative here.
int MulDivRounded(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  return static_cast<int>((2 * product + denominator) / (2 * denominator));
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int alphabetWidth =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogBaseUnits{(alphabetWidth / 26 + 1) / 2, metrics.ascent() + metrics.descent()};
}

QRect MapDialogRect(const DialogRect& rect, const DialogBaseUnits& units) {
  const int left = MulDivRounded(rect.x, units.x, 4);
  const int top = MulDivRounded(rect.y, units.y, 8);
  return QRect(left, top, MulDivRounded(rect.width, units.x, 4), MulDivRounded(rect.height, units.y, 8));
}

}  // namespace demo_qt
