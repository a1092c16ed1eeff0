// Whether a driver name of the Linux still-image stand-in answers, and if
// so whether another handle holds it. Opening a name cannot tell these
// apart (it fails for a held name as for an absent one); a caller that
// lists the units, or reports a unit in use as busy, asks here. Posix only.
#pragma once

namespace platform {
namespace posix {

enum class StillImageNameState {
  kAbsent,  // no unit answers under the name, or it is unplugged
  kHeld,    // the unit answers, and the name is open elsewhere (share mode 0)
  kFree,    // the unit answers and the name would open
};

// Asks the unit as an open would, and closes again at once.
StillImageNameState ProbeStillImageName(const char* name);

}  // namespace posix
}  // namespace platform
