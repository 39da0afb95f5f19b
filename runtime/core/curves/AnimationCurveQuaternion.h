// The rotation curve: evaluated clamped only, components blended as four
// floats without normalising the result; one stepped component steps the
// whole rotation.
#pragma once

#include "runtime/core/curves/AnimationCurveTpl.h"

typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuaternion;
