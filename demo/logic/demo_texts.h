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
constexpr char kReadingPicture[] = "正在读取图像...";
constexpr char kOpenPictureFailed[] = "打开图像失败! 没有能打开该文件的程序:";
constexpr char kOpenHelpFailed[] = "打开帮助失败! 没有能打开该文件的程序:";

// Why a call into the device library failed (failure_texts.h), after the
// message of the failed command.
constexpr char kReasonNoUnit[] = "未找到设备,请检查连接和电源";
constexpr char kReasonUnitBusy[] = "设备被其他程序占用";
constexpr char kReasonLibrary[] = "缺少图像处理库或版本不符";
constexpr char kReasonPortNotOpen[] = "端口未打开";
constexpr char kReasonNotIdle[] = "设备不在空闲状态(卡纸、上盖抬起或正在工作)";
constexpr char kReasonNoCardInUnit[] = "未检测到卡片";
constexpr char kReasonTransfer[] = "与设备通信失败";
constexpr char kReasonTimedOut[] = "与设备通信超时";
constexpr char kReasonBadPicture[] = "设备传来的图像数据不完整";
constexpr char kReasonOutOfMemory[] = "内存不足";
constexpr char kReasonNoCardInPicture[] = "图像中未找到卡片";
constexpr char kReasonFileNotWritten[] = "无法写入图像文件";
constexpr char kReasonOther[] = "内部错误";

}  // namespace text
}  // namespace demo
