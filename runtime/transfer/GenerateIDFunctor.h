// What the reference remap pass asks about every reference it visits: the
// instance ID to put in its place (the reference collector and the object
// cloner's table of old and new IDs answer it).
#pragma once

#include <cstdint>

class GenerateIDFunctor
{
public:
    virtual int GenerateInstanceID(int instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};
