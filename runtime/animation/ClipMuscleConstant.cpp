// The memory bound of the clip constant.
#include "runtime/animation/ClipMuscleConstant.h"

size_t ClipMuscleConstant::FixedMemoryBound()
{
    // Five arrays and two records, each padded to at most 16 bytes.
    return sizeof(ClipMuscleConstant) + sizeof(Clip) + sizeof(ValueArrayConstant) + 7 * 16;
}
