// Colours the demo's frames must show, computed from the scene's light,
// ambient and materials as the data builder sets them up, and the check of
// the first scene's sky, lit cube and GL triangle that every device's frames
// pass.
#pragma once

#include "Classes/tests/PlayerFrame.h"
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

// The corners look along +z well past everything: the sky's front face. The
// cube's front face fills the middle in LitFrontFace(). Returns that colour.
inline ColorRGBAf ExpectSkyAndCubeFace(const PlayerFrame& frame, int tolerance = 2)
{
    for (int x : {4, frame.width - 5})
        ExpectFramePixel(frame, x, 4, DataFolderDemoFrame::SkyFront(), "sky");
    const ColorRGBAf face = LitFrontFace();
    const int cx = frame.width / 2, cy = frame.height / 2;
    for (int dx : {-40, 0, 40})
        for (int dy : {-40, 0, 40})
            ExpectFramePixel(frame, cx + dx, cy + dy, face, "cube front face", tolerance);
    return face;
}

// DemoTriangle's immediate-mode triangle, corners (0.75, 0.87), (0.95, 0.87),
// (0.85, 0.97) of the frame (y up), magenta: points well inside it carry that
// colour, points just below and right of it the sky. On Metal its shader
// has no Metal program and it draws as the error shader, in the same magenta.
inline void ExpectDemoTriangle(const PlayerFrame& frame)
{
    const struct
    {
        float x, y;
        bool inside;
    } samples[] = {{0.85f, 0.903f, true}, {0.80f, 0.89f, true}, {0.90f, 0.89f, true}, {0.85f, 0.95f, true},
                   {0.85f, 0.85f, false}, {0.97f, 0.90f, false}};
    for (const auto& sample : samples)
    {
        const int x = int(sample.x * float(frame.width));
        const int y = frame.height - 1 - int(sample.y * float(frame.height));
        if (sample.inside)
            ExpectFramePixel(frame, x, y, ColorRGBAf(1, 0, 1, 1), "GL triangle");
        else
            ExpectFramePixel(frame, x, y, DataFolderDemoFrame::SkyFront(), "sky beside the GL triangle");
    }
}
