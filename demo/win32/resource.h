/* Resource ids of VelmoraDemo.exe, read by the resource compiler and by
 * the C++ front end (which checks them against demo/logic/control_ids.h). */
#ifndef VELMORA_DEMO_RESOURCE_H
#define VELMORA_DEMO_RESOURCE_H

#define IDD_DEMO_DIALOG 102
#define IDI_PROGRAM_ICON 128

#define IDC_OPEN_PORT 1000
#define IDC_CLOSE_PORT 1001
#define IDC_READ_PICTURE 1002
#define IDC_PICTURE_LIST 1003
#define IDC_OPEN_PICTURE 1004
#define IDC_STATUS_PANE 1005
#define IDC_LOG_PANE 1006

#endif
