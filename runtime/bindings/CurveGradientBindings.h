// The values managed AnimationCurves and Gradients own, as the rest of the
// engine may take them from managed code.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

class AnimationCurve;
// The curve a managed AnimationCurve holds, when it is one the engine made and
// has not freed; else null (missing, cleaned up or forged alike).
const AnimationCurve* LiveCurveRecord(MonoObject* curve);

// Fills the script fields' record check, so a curve, gradient, offset or style
// field whose pointer field a script wrote reads and writes as a missing
// value; a check already filled stays as it is.
void InstallScriptFieldRecordCheck();
