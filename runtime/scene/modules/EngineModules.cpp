// The module table and the runs over its class and internal-call callbacks.
#include "runtime/scene/modules/EngineModules.h"

namespace
{
struct EngineModuleTable
{
    int count;
    EngineModuleRecord records[kMaxEngineModules];
};

EngineModuleTable gModules;

void FillWithStaticModulesIfEmpty()
{
    if (gModules.count == 0)
        CallSlot(Registered<StaticEngineModuleRegistration>().RegisterStaticEngineModules);
}
} // namespace

int RegisterEngineModule(const EngineModuleRecord& record)
{
    // Writing past the fixed table would overwrite whatever follows it.
    if (gModules.count >= kMaxEngineModules)
        return gModules.count;
    gModules.records[gModules.count] = record;
    return ++gModules.count;
}

int EngineModuleCount() { return gModules.count; }

void RegisterModuleClasses(void* context)
{
    FillWithStaticModulesIfEmpty();
    // The count is re-read after each call: a callback may append a record.
    for (int i = 0; i < gModules.count; ++i)
        if (gModules.records[i].registerClasses != nullptr)
            gModules.records[i].registerClasses(context);
}

void RegisterModuleInternalCalls()
{
    FillWithStaticModulesIfEmpty();
    for (int i = 0; i < gModules.count; ++i)
        if (gModules.records[i].registerInternalCalls != nullptr)
            gModules.records[i].registerInternalCalls();
}
