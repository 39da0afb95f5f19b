// An AnimationCurve as a field of a class's transfer body: the key count,
// the keys, the two wrap modes; the layout names a "Keyframe" of four floats.
#pragma once

#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/scene/transfer/TransferPasses.h"

template<class TransferFunction>
void TransferAnimationCurve(TransferFunction& transfer, AnimationCurve& curve, const char* name)
{
    if constexpr (TransferFunction::kIsReading)
        curve.ReadBinary(transfer);
    else if constexpr (TransferFunction::kIsWriting)
        curve.WriteBinary(transfer);
    else if constexpr (TransferFunction::kIsDescribingLayout)
        curve.DescribeLayout(transfer, name, &curve, 0, [](LayoutTransfer& layout) {
            for (const char* key : {"time", "value", "inSlope", "outSlope"})
            {
                layout.BeginField(key, "float", nullptr, 0);
                layout.SetActiveByteSize(4);
                layout.EndField();
            }
        });
    // A curve holds no object reference for the remap pass.
}
