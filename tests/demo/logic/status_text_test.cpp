// The status pane's text: head line, five flag lines, state line.
#include "status_text.h"

#include <gtest/gtest.h>

namespace {

// The parameters follow the field order of DeviceStatus, because the aggregate initialization
// below assigns by position: a changed order would set the wrong flags without a compile error.
DeviceStatus Status(int state, int headRaised, int coverRaised, int checksumError, int headOverheated,
                    int paperOut, int ribbonOut, int cardJam) {
  return DeviceStatus{state,          headRaised, coverRaised, checksumError,
                      headOverheated, paperOut,   ribbonOut,   cardJam};
}

// Starts with a line break and leaves out the head line, which the cases put in front. With the
// state line behind it the text has 1 + 5 + 1 = 7 lines.
const char kAllNormalLines[] = "\r\n扫描上盖:关闭\r\n校验:正常\r\n纸张:正常\r\n色带:正常\r\n卡:正常";

struct StatusCase {
  const char* name;
  DeviceStatus status;
  std::string text;
};

TEST(StatusText, WholeTextForEachKindOfStatus) {
  const StatusCase cases[] = {
      {"idle, all flags 0: seven lines", Status(0, 0, 0, 0, 0, 0, 0, 0),
       std::string("打印头:正常") + kAllNormalLines + "\r\n设备:空闲"},
      {"unknown state 64: six lines", Status(64, 0, 0, 0, 0, 0, 0, 0),
       std::string("打印头:正常") + kAllNormalLines},
      {"head raised and overheated", Status(32, 1, 0, 0, 1, 0, 0, 0),
       std::string("打印头:抬起,过热") + kAllNormalLines + "\r\n正在扫描"},
      {"head raised only", Status(16, 1, 0, 0, 0, 0, 0, 0),
       std::string("打印头:抬起") + kAllNormalLines + "\r\n自动定位"},
      {"head overheated only", Status(48, 0, 0, 0, 1, 0, 0, 0),
       std::string("打印头:过热") + kAllNormalLines + "\r\n扫描传感器校验"},
      {"every flag set, printing", Status(80, 1, 1, 1, 1, 1, 1, 1),
       "打印头:抬起,过热\r\n扫描上盖:抬起\r\n校验:出错\r\n纸张:缺纸\r\n色带:缺色带\r\n卡:塞卡"
       "\r\n正在打印"},
      {"a flag counts only when it is 1", Status(240, 2, -1, 7, 2, 255, 2, 2),
       std::string("打印头:正常") + kAllNormalLines + "\r\n错误状态"},
  };
  for (const StatusCase& c : cases) {
    EXPECT_EQ(demo::StatusText(c.status), c.text) << c.name;
  }
}

// The codes outside the table must add no line. 256 and -16 show that the whole int is compared:
// cut to its low byte, 256 would read as 0 (idle) and -16 as 240 (error).
TEST(StatusText, StateLineForEachKnownCodeAndNoneOtherwise) {
  const std::pair<int, const char*> states[] = {
      {0, "\r\n设备:空闲"},
      {16, "\r\n自动定位"},
      {32, "\r\n正在扫描"},
      {48, "\r\n扫描传感器校验"},
      {80, "\r\n正在打印"},
      {96, "\r\n进标签"},
      {112, "\r\n打印进纸"},
      {128, "\r\n扫描进纸"},
      {240, "\r\n错误状态"},
      {1, ""},
      {64, ""},
      {255, ""},
      {-16, ""},
      {256, ""},
  };
  // All flags stay 0 in this test, so everything before the state line is the same for each code.
  const std::string normal = std::string("打印头:正常") + kAllNormalLines;
  for (const auto& state : states) {
    EXPECT_EQ(demo::StatusText(Status(state.first, 0, 0, 0, 0, 0, 0, 0)), normal + state.second)
        << "state " << state.first;
  }
}

}  // namespace
