// A clip's rotation curves to and from their compressed stored records.
#pragma once

#include "runtime/animation/AnimationCurveRecords.h"
#include "runtime/mesh/CompressedAnimationCurve.h"

#include <vector>

typedef std::vector<CompressedAnimationCurve, StlAllocator<CompressedAnimationCurve, kMemAnimation>>
    CompressedAnimationCurves;

// One record per curve, in order. True when some curve's first key lies
// before -1e-5 (the caller reports that once for the whole clip).
bool CompressRotationCurves(const QuaternionCurves& curves, CompressedAnimationCurves& compressed);

// Resizes the curves to the records' count and decodes each record into the
// curve of its index. A damaged record (item counts that disagree, slopes
// neither 4 nor 8 per key, a bit size over 32, too few data bytes, key times
// out of order) leaves its curve without keys and is reported with the clip's
// name; the count of such records is returned.
int DecompressRotationCurves(const CompressedAnimationCurves& compressed, QuaternionCurves& curves,
                             const char* clipName, int clipInstanceID = 0);
