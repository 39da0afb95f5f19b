// Colours the demo's frames must show, computed from the scene's light,
// ambient and materials as the data builder sets them up.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <algorithm>

// The white "Diffuse" on a face turned to the camera (normal -z), unshadowed:
// white times the ambient plus the light's colour times intensity times n·l,
// with l the direction towards the light (against its forward axis).
inline ColorRGBAf LitFrontFace()
{
    const Vector3f forward = DataFolderDemoFrame::LightRotation().ToMatrix4x4f().GetAxis(2);
    const float nDotL = std::max(0.0f, Dot(Vector3f(0, 0, -1), forward * -1.0f));
    const ColorRGBAf light = DataFolderDemoFrame::LightColor();
    const float k = DataFolderDemoFrame::kLightIntensity * nDotL;
    const float ambient = DataFolderDemoFrame::kAmbient;
    return ColorRGBAf(ambient + light.r * k, ambient + light.g * k, ambient + light.b * k, 1.0f);
}
