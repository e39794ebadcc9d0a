#include "platform/qt/halvory_icon.h"

#include <QString>
#include <QtGlobal>

// The resource lives in a static library, where nothing else would link it in; the macro
// must be used outside any namespace, also an unnamed one.
static void LinkIconResource() { Q_INIT_RESOURCE(halvory_icons); }

namespace halvory::qt {

QIcon HalvoryIcon() {
    LinkIconResource();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QString(":/icons/halvory-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace halvory::qt
