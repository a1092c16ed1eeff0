// Builds the status pane's text from tables: the head line from two flags,
// one line for each other flag, and one line for the state code.
#include "status_text.h"

#include <cstdint>

namespace demo {
namespace {

struct FlagLine {
  std::int32_t DeviceStatus::*field;
  const char* whenSet;
  const char* otherwise;
};

constexpr FlagLine kFlagLines[] = {
    {&DeviceStatus::coverRaised, "\r\n扫描上盖:抬起", "\r\n扫描上盖:关闭"},
    {&DeviceStatus::checksumError, "\r\n校验:出错", "\r\n校验:正常"},
    {&DeviceStatus::paperOut, "\r\n纸张:缺纸", "\r\n纸张:正常"},
    {&DeviceStatus::ribbonOut, "\r\n色带:缺色带", "\r\n色带:正常"},
    {&DeviceStatus::cardJam, "\r\n卡:塞卡", "\r\n卡:正常"},
};

struct StateLine {
  std::int32_t state;
  const char* text;
};

constexpr StateLine kStateLines[] = {
    {0, "\r\n设备:空闲"},       {16, "\r\n自动定位"},  {32, "\r\n正在扫描"},
    {48, "\r\n扫描传感器校验"}, {80, "\r\n正在打印"},  {96, "\r\n进标签"},
    {112, "\r\n打印进纸"},      {128, "\r\n扫描进纸"}, {240, "\r\n错误状态"},
};

const char* HeadLine(const DeviceStatus& status) {
  const bool raised = status.headRaised == 1;
  const bool overheated = status.headOverheated == 1;
  if (raised && overheated) return "打印头:抬起,过热";
  if (raised) return "打印头:抬起";
  if (overheated) return "打印头:过热";
  return "打印头:正常";
}

}  // namespace

std::string StatusText(const DeviceStatus& status) {
  std::string text = HeadLine(status);
  for (const FlagLine& line : kFlagLines) {
    text += status.*line.field == 1 ? line.whenSet : line.otherwise;
  }
  for (const StateLine& line : kStateLines) {
    if (status.state == line.state) text += line.text;
  }
  return text;
}

}  // namespace demo
