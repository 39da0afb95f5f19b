// The plug name hashes against zlib's crc32 of each name, in table order
// (the expected values were computed with python3 zlib.crc32).
#include "runtime/animation/tavrine/PlugNames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// One row of the reference table: the name as it is hashed and the CRC-32 expected for it.
struct ExpectedPlug
{
    const char* name;
    uint32_t hash;
};
// The position of a row is the plug's index, so a new plug goes at the same place here as in the
// library's table. Upper and lower case give different hashes, and a dotted name such as
// LeftFoot.WeightT is hashed as one string, dot included.
const ExpectedPlug kExpected[] = {
    { "T", 0xBE047A60u },
    { "Q", 0xCE6E8EEFu },
    { "S", 0x2060EFC3u },
    { "A", 0xD3D99E8Bu },
    { "B", 0x4AD0CF31u },
    { "C", 0x3DD7FFA7u },
    { "D", 0xA3B36A04u },
    { "E", 0xD4B45A92u },
    { "X", 0xB7B2364Bu },
    { "Y", 0xC0B506DDu },
    { "Z", 0x59BC5767u },
    { "W", 0x270D2BDAu },
    { "Result", 0x14C6C425u },
    { "Min", 0x99365B30u },
    { "Max", 0xA53B6469u },
    { "Value", 0xDCB67730u },
    { "MinMin", 0x2BA8AF3Fu },
    { "MinMax", 0x17A59066u },
    { "MaxMin", 0x6EAAECBDu },
    { "MaxMax", 0x52A7D3E4u },
    { "In", 0xCA68AAECu },
    { "Out", 0x81A72B79u },
    { "RangeA", 0xDBE6E5D3u },
    { "RangeB", 0x42EFB469u },
    { "RangeC", 0x35E884FFu },
    { "RangeD", 0xAB8C115Cu },
    { "RangeE", 0xDC8B21CAu },
    { "WeightA", 0x1DB81B44u },
    { "WeightB", 0x84B14AFEu },
    { "WeightC", 0xF3B67A68u },
    { "WeightD", 0x6DD2EFCBu },
    { "WeightE", 0x1AD5DF5Du },
    { "OutA", 0xFA81F038u },
    { "OutB", 0x6388A182u },
    { "OutC", 0x148F9114u },
    { "OutD", 0x8AEB04B7u },
    { "OutE", 0xFDEC3421u },
    { "Num", 0xE40EE98Eu },
    { "Den", 0x3A522FB3u },
    { "Rem", 0xBBF0A1CBu },
    { "DampTime", 0x466E4003u },
    { "DeltaTime", 0x6B6937A6u },
    { "PreviousValue", 0xC422241Bu },
    { "GravityWeight", 0x7D7FBE84u },
    { "SrcRefX", 0x6E265606u },
    { "DstRefX", 0xD5C36C71u },
    { "SrcPivotX", 0x426DA22Au },
    { "DstPivotX", 0xE41F2F4Cu },
    { "RefWeight", 0x7B635B8Au },
    { "PivotWeight", 0x1D3D4ED6u },
    { "XI", 0x3CBB3C97u },
    { "XO", 0xD5D899A2u },
    { "Condition", 0x3F270AE0u },
    { "StateTime", 0x878EEEABu },
    { "StateSpeed", 0x487C2BFFu },
    { "StateExitTime", 0x97C5AD78u },
    { "DoTransition", 0xD05EE4E2u },
    { "NextStateStartTime", 0x621E14E3u },
    { "TransitionDuration", 0xCD8A472Du },
    { "TransitionOffset", 0xF1C71E74u },
    { "TransitionStartTime", 0x50567A25u },
    { "StateMachineWeight", 0x02A4E799u },
    { "TransitionTime", 0x6E296A2Bu },
    { "BlendWeight", 0x33B71A7Cu },
    { "StateWeight", 0x7E56B730u },
    { "StabilizeFeet", 0xF5704349u },
    { "RootX", 0x8ADC65CAu },
    { "LeftFoot.WeightT", 0x8A28AAFDu },
    { "LeftFoot.WeightR", 0x634B0FC8u },
    { "RightFoot.WeightT", 0x3F2C3E21u },
    { "RightFoot.WeightR", 0xD64F9B14u },
    { "ComputeSource", 0x9AB8B76Du },
    { "LookAt", 0x4BF783DDu },
    { "LeftFootX", 0xE7EFDFFFu },
    { "RightFootX", 0x85F14E9Eu },
    { "LeftFootSpeedT", 0x7D964E50u },
    { "LeftFootSpeedQ", 0x0DFCBADFu },
    { "RightFootSpeedT", 0x9D4B1133u },
    { "RightFootSpeedQ", 0xED21E5BCu },
    { "LeftFootStableT", 0xEE9A37BFu },
    { "LeftFootStableQ", 0x9EF0C330u },
    { "RightFootStableT", 0x3AC1DA02u },
    { "RightFootStableQ", 0x4AAB2E8Du },
    { "RootSpeedT", 0x90E6997Bu },
    { "RootSpeedQ", 0xE08C6DF4u },
    { "RootStableT", 0x42CBBE28u },
    { "RootStableQ", 0x32A14AA7u },
    { "LeftFootProjX", 0xD673C638u },
    { "RightFootProjX", 0xDEC5BB32u },
    { "PlantFeet", 0xBFF3ABB5u },
    { "LeftFootSafeX", 0x5B3663D9u },
    { "RightFootSafeX", 0x53801ED3u },
    { "PositionX", 0xF8D29E9Fu },
    { "PositionY", 0x8FD5AE09u },
    { "PositionZ", 0x16DCFFB3u },
    { "QuaternionX", 0x83D85A86u },
    { "QuaternionY", 0xF4DF6A10u },
    { "QuaternionZ", 0x6DD63BAAu },
    { "QuaternionW", 0x13674717u },
    { "ScaleX", 0x5A273261u },
    { "ScaleY", 0x2D2002F7u },
    { "ScaleZ", 0xB429534Du },
    { "DynamicCurve", 0xC233C3B4u },
};
} // namespace

// Checks order, names and hashes together: the names pin each index to a plug, and the hashes are
// compared with values computed outside the library, so an error in its own CRC code cannot
// confirm itself.
TEST(TavrinePlugNames, HashesAreTheCrc32OfEachNameInOrder)
{
    // Stops the build when a plug is added on one side only. It also keeps the loop below inside
    // kExpected, because the loop runs to kPlugNameCount.
    static_assert(sizeof(kExpected) / sizeof(kExpected[0]) == tavrine::kPlugNameCount);
    // The call comes before the lookups through PlugNameHash below, so the table is set up by the
    // time they run.
    const tavrine::PlugNameTable& table = tavrine::InitPlugNameHashes();
    // A second call must return the same object: callers share one table, and references taken
    // earlier remain valid.
    EXPECT_EQ(&table, &tavrine::InitPlugNameHashes());
    for (int i = 0; i < tavrine::kPlugNameCount; ++i)
    {
        // Compares the characters, since equal names in two tables need not share an address. If
        // Min and Max traded places, rows 13 and 14 would both be reported, because EXPECT lets
        // the loop go on.
        EXPECT_STREQ(table.entries[i].name, kExpected[i].name) << i;
        // Reads the hash through the lookup function and not from the entry, so the index handling
        // of PlugNameHash is tested too.
        EXPECT_EQ(tavrine::PlugNameHash(i), kExpected[i].hash) << kExpected[i].name;
    }
}
