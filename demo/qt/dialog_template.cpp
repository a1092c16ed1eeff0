// The controls of dialog template 102, in tab order.
#include "dialog_template.h"

#include "control_ids.h"

namespace demo_qt {

using demo::ControlId;

const TemplateControl kTemplateControls[] = {
    {demo::kOpenPortButton, ControlKind::kPushButton, "打开端口(&O)", {7, 7, 66, 16}, true},
    {demo::kClosePortButton, ControlKind::kPushButton, "关闭端口(&C)", {111, 7, 65, 15}, true},
    {demo::kExitButton, ControlKind::kPushButton, "退出(&E)", {221, 7, 65, 15}, true},
    {demo::kReadPictureButton, ControlKind::kPushButton, "读取图像(&R)", {7, 34, 66, 16}, true},
    {demo::kPictureList, ControlKind::kDropDownList, "", {88, 35, 115, 94}, true},
    {demo::kOpenPictureButton, ControlKind::kPushButton, "打开图像(&P)", {221, 33, 65, 16}, true},
    {demo::kStatusPane, ControlKind::kStatusPane, "", {150, 64, 136, 88}, false},
    {demo::kOkButton, ControlKind::kDefaultPushButton, "确定", {171, 73, 50, 14}, false},
    {demo::kLogPane, ControlKind::kLogPane, "", {7, 64, 137, 88}, false},
};

const std::size_t kTemplateControlCount = sizeof kTemplateControls / sizeof kTemplateControls[0];

}  // namespace demo_qt
