// Image library binding: a placeholder that binds nothing and always
// succeeds, until the binding itself is written.
#include "binding/image_libraries.h"

namespace device {

bool BindImageLibraries() { return true; }

bool ReleaseImageLibraries() { return true; }

}  // namespace device
