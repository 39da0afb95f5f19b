// The test a polygon must pass before it reaches the physics library, whose
// own hull code asserts on what it cannot build. It follows the steps by
// which the library sets up a polygon, with our coarser weld distance.
#pragma once

#include "runtime/core/math/Vector2f.h"

enum { kMaxPolygonShapeVertices = 8 };

// True when the points (3 to 8 of them) make a convex polygon the library
// accepts. The hull, counter-clockwise, goes to hull/hullCount when asked:
// it is the only form the library is given.
bool IsValidPolygonShape(const Vector2f* points, int count, Vector2f* hull = nullptr, int* hullCount = nullptr);
