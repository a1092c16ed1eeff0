// The messages of a failed binding (see binding_messages.h).
#include "binding_messages.h"

#include "demo_texts.h"

namespace demo {

const char* BindingFailureMessage(devicebinding::BindingResult result) {
  using devicebinding::BindingResult;
  switch (result) {
    case BindingResult::kBound:
      return nullptr;
    case BindingResult::kLibraryMissing:
      return text::kLoadLibraryFailed;
    case BindingResult::kOpenUSBPortMissing:
      return text::kLoadOpenUSBPortFailed;
    case BindingResult::kCloseUSBPortMissing:
      return text::kLoadCloseUSBPortFailed;
    case BindingResult::kQueryStatusMissing:
      return text::kLoadQueryStatusFailed;
    case BindingResult::kReadPictureDataToBmpMissing:
      return text::kLoadReadPictureFailed;
  }
  return nullptr;
}

}  // namespace demo
