// The plug names of the runtime's evaluation steps and their CRC-32 hashes,
// filled once on first use.
#include "runtime/animation/tavrine/PlugNames.h"

#include "runtime/serialize/StreamHashes.h"

#include <cstring>

namespace tavrine
{
namespace
{
// Pairs a fixed list of plug names with the CRC-32 of each and hands the pairs out by position.
// The list below is the source; the first call for the table walks it once, and later calls return
// the same filled table. A name's position is the index callers pass, so moving an entry changes
// which hash they receive: index 0 gives "T" and index 102 gives "DynamicCurve". The list must
// hold exactly kPlugNameCount names, since a shorter one would leave null pointers for strlen to
// read.
const char* const kPlugNames[kPlugNameCount] = {
    "T",
    "Q",
    "S",
    "A",
    "B",
    "C",
    "D",
    "E",
    "X",
    "Y",
    "Z",
    "W",
    "Result",
    "Min",
    "Max",
    "Value",
    "MinMin",
    "MinMax",
    "MaxMin",
    "MaxMax",
    "In",
    "Out",
    "RangeA",
    "RangeB",
    "RangeC",
    "RangeD",
    "RangeE",
    "WeightA",
    "WeightB",
    "WeightC",
    "WeightD",
    "WeightE",
    "OutA",
    "OutB",
    "OutC",
    "OutD",
    "OutE",
    "Num",
    "Den",
    "Rem",
    "DampTime",
    "DeltaTime",
    "PreviousValue",
    "GravityWeight",
    "SrcRefX",
    "DstRefX",
    "SrcPivotX",
    "DstPivotX",
    "RefWeight",
    "PivotWeight",
    "XI",
    "XO",
    "Condition",
    "StateTime",
    "StateSpeed",
    "StateExitTime",
    "DoTransition",
    "NextStateStartTime",
    "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime",
    "StateMachineWeight",
    "TransitionTime",
    "BlendWeight",
    "StateWeight",
    "StabilizeFeet",
    "RootX",
    "LeftFoot.WeightT",
    "LeftFoot.WeightR",
    "RightFoot.WeightT",
    "RightFoot.WeightR",
    "ComputeSource",
    "LookAt",
    "LeftFootX",
    "RightFootX",
    "LeftFootSpeedT",
    "LeftFootSpeedQ",
    "RightFootSpeedT",
    "RightFootSpeedQ",
    "LeftFootStableT",
    "LeftFootStableQ",
    "RightFootStableT",
    "RightFootStableQ",
    "RootSpeedT",
    "RootSpeedQ",
    "RootStableT",
    "RootStableQ",
    "LeftFootProjX",
    "RightFootProjX",
    "PlantFeet",
    "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX",
    "PositionY",
    "PositionZ",
    "QuaternionX",
    "QuaternionY",
    "QuaternionZ",
    "QuaternionW",
    "ScaleX",
    "ScaleY",
    "ScaleZ",
    "DynamicCurve",
};
} // namespace

const PlugNameTable& InitPlugNameHashes()
{
    // A function-local static: concurrent first callers wait for one filler.
    static const PlugNameTable table = [] {
        // Value initialisation starts each pair as a zero hash and a null name until the loop
        // reaches it.
        PlugNameTable filled{};
        for (int i = 0; i < kPlugNameCount; ++i)
        {
            filled.entries[i].name = kPlugNames[i];
            // Starting with all bits set and inverting the result are CRC-32's usual first and
            // last steps; strlen leaves the terminating zero out of the hash.
            filled.entries[i].hash = ~Crc32Update(0xFFFFFFFFu, kPlugNames[i], std::strlen(kPlugNames[i]));
        }
        return filled;
    }();
    return table;
}

uint32_t PlugNameHash(int index) { return InitPlugNameHashes().entries[index].hash; }
} // namespace tavrine
