#pragma once
// The control kit's names for the animation component: the wizards animate
// with the very same implementation as the game.

#include "components/Tav.Animation.h"

using FXAnimationController = TAnimationController;
using FXIntAnim = TIntAnim;
using FXFloatAnim = TFloatAnim;
using FXAnimationKind = TAnimationKind;
using FXAnimationStatus = TAnimationStatus;
using FXAnimationPropertyName = TAnimationPropertyName;
