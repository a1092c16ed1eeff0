// The device library's reasons (VelmoraGetLastError's VelmoraError codes)
// as the API shows them: a stable name for each code, and the HTTP status
// of a command that failed with it.
//
//   502  the unit failed (the bridge's peer): no-unit (1), not-idle (6),
//        not-ready (7), transfer-failed (8), reply-size (9), short-data
//        (10), no-card (12), result-too-large (13), pipe-not-opened (17),
//        close-failed (18), and "unknown", a code this bridge does not
//        know (a newer VelmoraDll)
//   409  a conflict the caller can end: unit-busy (2, another program
//        holds the unit), port-not-open (5)
//   503  the service cannot work now: image-library-missing (3),
//        image-library-export (4), out-of-memory (11), scaling-failed (19:
//        Scalio is given only records the library checked, so it fails
//        only when it cannot allocate)
//   504  the unit did not answer in time: timed-out (15)
//   500  the bridge's own failure: file-not-written (14, its picture
//        folder), bad-argument (16), internal (20)
//
// The names never change once released; a new code gets a new name.
#pragma once

namespace bridge {

// The name of a VelmoraError; "unknown" for a code this bridge does not
// know (a newer VelmoraDll).
const char* DeviceErrorName(int velmoraError);

// The HTTP status of a command that failed with the code.
int DeviceErrorHttpStatus(int velmoraError);

}  // namespace bridge
