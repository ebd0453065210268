// The program's icon: the instrument seen from the front, drawn at any size.
#pragma once

#include <QIcon>
#include <QImage>

namespace kv20::host {

QImage app_icon_image(int size);
// The icon at the sizes desktops ask for.
QIcon app_icon();

}  // namespace kv20::host
