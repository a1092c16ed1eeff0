// UTF-8 to UTF-16 and back, for handing the demo's texts to the window
// system's Unicode (W) functions.
#pragma once

#include <string>

namespace demo_win32 {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

}  // namespace demo_win32
