#pragma once
// The program's look on the GUI thread: the application's style and icon,
// every window's themed controls (and a form's focus highlighter) as it
// opens, and the frame's themed workspace and menus once its window is built.

class QApplication;
class QWidget;

void InstallLook(QApplication& app);
void AttachFrameLook(QWidget& frame);
