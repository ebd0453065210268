// The frame that the toolkit's Fusion style draws around a titled group ("Communications"): a
// small picture it otherwise decodes from its own resources at the window's first paint.
#pragma once

#include <QPixmap>
#include <QString>

namespace kv20::host {

// Where the Fusion style keeps the group frame's picture among the toolkit's resources.
inline QString group_frame_resource() {
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
}

// The key under which the toolkit's pixmap cache holds a picture loaded from a file, as the
// toolkit writes it: the path, then the file's time, its size and the kind of pixmap, each as its
// bytes lie in memory, two hexadecimal digits a byte, the low digit first.
QString pixmap_cache_key(const QString& path);

// Puts the group frame's picture, decoded by the build, into the toolkit's pixmap cache where the
// style will look for it, so the first paint decodes no picture (finding a decoder would load
// every image format plugin). Returns the picture it put there, or a null pixmap when the style
// is not Fusion or the toolkit has no such picture; the style then loads its own, as it always
// does, and nothing looks different.
QPixmap prime_group_frame();

}  // namespace kv20::host
