// Dialog units to pixels, as Windows converts them for a dialog's font:
// the horizontal base unit is the average width of the 52 Latin letters,
// the vertical base unit the font's height; x = du * baseX / 4 and
// y = du * baseY / 8, each rounded to the nearest pixel.
#pragma once

#include "dialog_template.h"

class QFont;
class QRect;

namespace demo_qt {

struct DialogBaseUnits {
  int x;  // pixels per 4 horizontal dialog units
  int y;  // pixels per 8 vertical dialog units
};

// The base units of a font, computed as Windows does for a dialog font:
// (width of "A..Za..z" / 26 + 1) / 2, and the ascent plus descent.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// The pixel rectangle of a rectangle in dialog units.
QRect MapDialogRect(const DialogRect& rect, const DialogBaseUnits& units);

}  // namespace demo_qt
