// The last error's texts and JSON (last_error.h).
#include "unit/last_error.h"

#include "api/json.h"
#include "unit/device_error.h"

namespace bridge {
namespace {

struct ErrorText {
  const char* code;
  const char* text;
};

// The codes must be spelled exactly as UnitOwner sets them in LastError::code; one that matches no
// row is shown as "unknown error".
constexpr ErrorText kErrorTexts[] = {
    {"none", "no error"},
    {"library-missing", "the device library VelmoraDll could not be loaded, or lacks an export"},
    {"port-open-failed", "the port could not be opened: no unit answers, or the image libraries are missing"},
    {"port-close-failed", "closing the port failed"},
    {"port-closed", "the port is closed: open it first"},
    {"status-query-failed", "the unit stopped answering its status; the port was closed"},
    {"unit-not-idle", "the unit was not idle: wait until the card has been fed and scanned"},
    {"scan-failed", "reading the card failed: no picture arrived, no card was found in it, or a file failed"},
    {"picture-unreadable", "a picture the device library wrote could not be read back"},
};

}  // namespace

const char* LastErrorText(const std::string& code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (code == entry.code) return entry.text;
  }
  return "unknown error";
}

// A negative deviceCode means the library gave no reason; 0 and above go through the device table.
int FailureHttpStatus(const LastError& error) {
  return error.deviceCode >= 0 ? DeviceErrorHttpStatus(error.deviceCode) : 502;
}

// Negative numbers and an empty call mean "not known" and are left out, while 0 is a real value
// and is written. A scan refused on a closed port has call "" and result -1, so only code and text
// appear; a failed OpenUSBPort adds its call and "result" 0.
std::string LastErrorJson(const LastError& error) {
  JsonObject json;
  json.Add("code", error.code).Add("text", LastErrorText(error.code));
  if (!error.call.empty()) json.Add("call", error.call);
  if (error.result >= 0) json.Add("result", error.result);
  if (error.state >= 0) json.Add("state", error.state);
  if (error.deviceCode >= 0) {
    // The inner object is finished as text first and then put in as JSON.
    json.AddJson("deviceError", JsonObject()
                                    .Add("code", error.deviceCode)
                                    .Add("name", DeviceErrorName(error.deviceCode))
                                    .Add("text", error.deviceText)
                                    .Text());
  }
  return json.Text();
}

}  // namespace bridge
