/*
 * Builds one QIcon from PNGs in the Qt resources; size 16 uses reactorium-16.png, for example.
 */
#include "resources/icon/AppIcon.h"

namespace AppIcon {

QIcon Icon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icon/reactorium-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace AppIcon
