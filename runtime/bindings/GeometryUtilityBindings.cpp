// Internal calls of the managed GeometryUtility class: the six frustum planes
// of a matrix and the test of a box against a set of planes.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <algorithm>

namespace
{
constexpr int kFrustumPlaneCount = 6;
constexpr int kPlanesPerTest = 32;
static_assert(sizeof(Plane) == 16, "the managed Plane is a normal and a distance");

// Left, right, bottom, top, near, far, written into the caller's array.
void GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes, const Matrix4x4f* matrix)
{
    if (planes == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"));
    if (ScriptArrayLength(planes) < kFrustumPlaneCount)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Planes array must hold 6 planes"));
    ExtractFrustumPlanesFromMatrix(*matrix, static_cast<Plane*>(ScriptArrayElementAddress(planes, 0, sizeof(Plane))));
}
MonoBoolean GeometryUtility_INTERNAL_CALL_TestPlanesAABB(MonoArray* planes, const AABB* bounds)
{
    if (planes == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"), 0);
    const int count = ScriptArrayLength(planes);
    if (count == 0)
        return TestPlanesAABB(nullptr, 0, *bounds) ? 1 : 0;
    // The engine's test takes a mask of at most 32 planes: a longer list goes
    // in blocks, so a plane past the 32nd can still reject the box.
    const Plane* first = static_cast<const Plane*>(ScriptArrayElementAddress(planes, 0, sizeof(Plane)));
    for (int start = 0; start < count; start += kPlanesPerTest)
        if (!TestPlanesAABB(first + start, std::min(kPlanesPerTest, count - start), *bounds))
            return 0;
    return 1;
}

const InternalCallRow kGeometryUtilityRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes", &GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes),
    INTERNAL_CALL_ROW("QortaEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB", &GeometryUtility_INTERNAL_CALL_TestPlanesAABB),
};
} // namespace

InternalCallGroup GeometryUtilityBindingRows() { return MakeInternalCallGroup(kGeometryUtilityRows); }
