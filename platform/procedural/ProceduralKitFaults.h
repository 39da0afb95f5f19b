// The fault hook's check, shared by the handle and linker operations.
#pragma once

#include "platform/procedural/ProceduralKit.h"

#include <cstdint>

// The hook's answer for `operation` (0 when no hook is set).
int32_t ProceduralKitInjectedFault(int32_t operation);

#define QORTA_PROCEDURAL_FAULT_POINT(operation)                                  \
    do                                                                           \
    {                                                                            \
        if (const int32_t injected = ProceduralKitInjectedFault(operation))      \
            return injected;                                                     \
    } while (0)
