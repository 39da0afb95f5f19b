// The three-component curve (positions, scales, Euler angles): evaluated
// clamped only, each component stepping on its own.
#pragma once

#include "runtime/core/curves/AnimationCurveTpl.h"

typedef AnimationCurveTpl<Vector3f> AnimationCurveVector3;
