/*
 * Loads the wizard pictures from the Qt resources; a missing or unreadable one comes back as a
 * null pixmap.
 */
#include "resources/wizard/WizardPictures.h"

namespace WizardPictures {

QPixmap TitleBar()
{
    return QPixmap(QStringLiteral(":/wizard/titlebar.png"));
}

QPixmap Side()
{
    return QPixmap(QStringLiteral(":/wizard/side.png"));
}

QPixmap Logo()
{
    return QPixmap(QStringLiteral(":/wizard/applogo.png"));
}

} // namespace WizardPictures
