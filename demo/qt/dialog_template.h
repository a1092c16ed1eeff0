// Dialog template 102 as data: the caption, the client size and every
// control with its id, kind, text and rectangle in dialog units, in tab
// order. The Qt front end builds its window from this table, so the Linux
// dialog has the same controls at the same places as the Windows one
// (demo/win32/VelmoraDemo.rc holds the same numbers for the resource
// compiler).
#pragma once

#include <cstddef>

namespace demo_qt {

enum class ControlKind {
  kPushButton,
  kDefaultPushButton,  // the hidden OK button
  kDropDownList,       // not editable, unsorted, vertical scroll bar
  kStatusPane,         // multi-line, read-only, border, horizontal auto-scroll
  kLogPane,            // the same with a vertical scroll bar
};

// A rectangle in dialog units (x, y, width, height).
struct DialogRect {
  int x;
  int y;
  int width;
  int height;
};

struct TemplateControl {
  int id;
  ControlKind kind;
  const char* text;  // UTF-8; '&' marks the mnemonic; empty for none
  DialogRect rect;
  bool tabStop;
};

constexpr char kTemplateFontFamily[] = "宋体";
constexpr int kTemplateFontPoints = 9;
constexpr DialogRect kTemplateClient = {0, 0, 293, 162};

// The controls in tab order.
extern const TemplateControl kTemplateControls[];
extern const std::size_t kTemplateControlCount;

}  // namespace demo_qt
