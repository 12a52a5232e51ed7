#pragma once
// The animation component: controller, curves and property access, and the
// integer and floating-point animations.

#include "components/Tav.Animation.Component.h"
#include "components/Tav.Animation.Main.h"
#include "components/Tav.Animation.Utils.h"
