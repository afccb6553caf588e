#pragma once
// The program's look on the GUI thread: the application's style and icon,
// and the frame's themed workspace and menus once its window is built.

class QApplication;
class QWidget;

void InstallLook(QApplication& app);
void AttachFrameLook(QWidget& frame);
