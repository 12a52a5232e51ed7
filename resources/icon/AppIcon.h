#pragma once
// The game's icon for its windows, at every size make_icon.py draws it.

#include <QIcon>

namespace AppIcon {

// All sizes, so each place (title bar, task bar, switcher) takes the one
// drawn for it rather than a shrunken large one.
QIcon Icon();

} // namespace AppIcon
