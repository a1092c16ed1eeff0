// Every text the demo program shows, in UTF-8. The front ends hand them to
// the window system's Unicode interface, so they read right whatever the
// system's code page is.
#pragma once

namespace demo {
namespace text {

constexpr char kProgramName[] = "VelmoraDemo";  // mutex name and message box caption
constexpr char kDialogCaption[] = "MRK-4400 图像信息采集演示程序";
constexpr char kHelpFile[] = "Velmora.chm";

// Binding of the device library.
constexpr char kLoadLibraryFailed[] = "加载动态库'VelmoraDll'失败";
constexpr char kLoadOpenUSBPortFailed[] = "加载函数'OpenUSBPort'失败";
constexpr char kLoadCloseUSBPortFailed[] = "加载函数'CloseUSBPort'失败";
constexpr char kLoadQueryStatusFailed[] = "加载函数'QueryStatus'失败";
constexpr char kLoadReadPictureFailed[] = "加载函数'ReadPictureDataToBmp'失败";

// The message log.
constexpr char kOpenPortSucceeded[] = "打开端口成功!";
constexpr char kOpenPortFailed[] = "打开端口失败!";
constexpr char kReadPictureSucceeded[] = "读取图像成功!";
constexpr char kReadPictureFailed[] = "读取图像失败!";
constexpr char kMonitorGaveUp[] = "查询状态失败,线程退出!";
constexpr char kClosingPort[] = "正在关闭端口...";
constexpr char kPortClosed[] = "关闭端口成功!";

}  // namespace text
}  // namespace demo
