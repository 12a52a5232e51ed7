#pragma once
// The pictures of the wizards' left strip: the title-bar part (200 x 40) and
// the side part below it (200 x 396). Drawn by make_wizard_pictures.py.

#include <QPixmap>

namespace WizardPictures {

QPixmap TitleBar();
QPixmap Side();

} // namespace WizardPictures
