#pragma once
// Small helpers the installer's windows are assembled with.

#include "fluent_kit/QFX.Controls.h"

namespace Setup {

inline FXSideValues Sides(int left, int top, int right, int bottom)
{
    FXSideValues values;
    values.Left = left;
    values.Top = top;
    values.Right = right;
    values.Bottom = bottom;
    return values;
}

// A new kit control named name in parent, docked by align; a size of 0 keeps
// the control's own on that side.
template <typename T>
T* Docked(QWidget* parent, const QString& name, FXAlign align, int width = 0, int height = 0)
{
    auto* control = new T(parent);
    control->setObjectName(name);
    if (width > 0 || height > 0)
        control->resize(width > 0 ? width : control->width(), height > 0 ? height : control->height());
    control->SetAlign(align);
    return control;
}

} // namespace Setup
