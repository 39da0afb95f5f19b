// The full-screen movie request that Handheld and iPhoneUtils share.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/scripting/ScriptingTypes.h"

// Each channel clamped to 0..1 (NaN gives 0), times 255, plus 0.5, truncated.
ColorRGBA32 MovieColorBytes(const ColorRGBAf& color);
// Hands the request to the shell, which treats a text holding "://" as a URL;
// true in every case.
bool ScriptPlayFullScreenMovie(MonoString* path, const ColorRGBAf* color, int controlMode, int scalingMode);
