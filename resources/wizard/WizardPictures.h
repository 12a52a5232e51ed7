#pragma once
// The pictures of the wizards' left strip: the title-bar part (200 x 40) and
// the side part below it (200 x 396); and the 50 x 50 logo. Drawn by
// make_wizard_pictures.py.

#include <QPixmap>

namespace WizardPictures {

QPixmap TitleBar();
QPixmap Side();
QPixmap Logo();

} // namespace WizardPictures
