// The program's icon: the instrument seen from the front, drawn at any size.
#pragma once

#include <QIcon>
#include <QImage>

class QWidget;

namespace kv20::host {

QImage app_icon_image(int size);
// The icon at the sizes desktops ask for, each drawn when it is first asked for.
QIcon app_icon();
// Makes the icon the application's, once window has put its first frame on the screen: the window
// and every dialog show the application's icon, so one icon serves them all, and a window system
// that takes every size of it at once (X11 does) draws none of them before the window is seen.
// Nothing is done if the application has an icon already.
void give_icon_after_first_frame(QWidget& window);

}  // namespace kv20::host
