// The spring record that hinge joints and wheel suspensions share: its
// stored form is the same in both.
#pragma once

#include "runtime/transfer/MathTransfer.h"

struct JointSpring
{
    float spring = 0;
    float damper = 0;
    float targetPosition = 0; // a hinge's angle in degrees; a wheel's share of its travel
    static const char* GetTypeString() { return "JointSpring"; }
    bool operator==(const JointSpring&) const = default;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", kMetaFlag800);
        transfer.Transfer(damper, "damper", kMetaFlag800);
        transfer.Transfer(targetPosition, "targetPosition", kMetaFlag800);
    }
};
