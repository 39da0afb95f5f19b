// Screen-point tests and pixel snapping of rectangle transforms on canvases.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"

class Camera;
class RectTransform;
class Transform;

namespace UI
{
class Canvas;
}

namespace RectTransformUtility
{
// A null rect transform contains every point; a point on an edge is inside.
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera);
// 0 inside the quad (even-odd rule), else the distance to its nearest edge.
float DistanceToQuad(const Vector3f corners[4], const Vector2f& point);
Vector3f CanvasPixelOffset(Transform& element, Transform* canvasTransform, float scale);
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, UI::Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rect, UI::Canvas* canvas);
} // namespace RectTransformUtility
