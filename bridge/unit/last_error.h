// The bridge's last error: what the most recent unit command (or the
// monitor) reports, as a small stable set of codes until the device library
// reports errors of its own. Each names the export that failed and what it
// returned, so that the codes can later be mapped onto the library's.
//
//   none                  the last command succeeded
//   library-missing       VelmoraDll could not be loaded or lacks an export
//   port-open-failed      OpenUSBPort returned 0: no unit answers, or the
//                         image libraries could not be loaded
//   port-close-failed     CloseUSBPort returned 0
//   port-closed           a scan was asked for while the port was closed
//   status-query-failed   two QueryStatus calls in a row returned 0: the
//                         monitor gave up and closed the port
//   unit-not-idle         ReadPictureDataToBmp returned 0 and the unit was
//                         not idle (state in `state`)
//   scan-failed           ReadPictureDataToBmp returned 0 with the unit idle
//                         or silent: no picture arrived, no card was found
//                         in it, or a file could not be written
//   picture-unreadable    the library reported success but a file it wrote
//                         could not be read back as an 8-bit picture
#pragma once

#include <string>

namespace bridge {

struct LastError {
  std::string code = "none";
  std::string call;  // the export, e.g. "ReadPictureDataToBmp"; empty for none
  int result = -1;   // what it returned (0 or 1); -1 when no export was called
  int state = -1;    // the unit's state code when it was read for the error; -1 otherwise
};

// English text for a code (the console has its own, in two languages).
const char* LastErrorText(const std::string& code);

// {"code":...,"text":...,"call":...,"result":...,"state":...} (call,
// result and state only when known).
std::string LastErrorJson(const LastError& error);

}  // namespace bridge
