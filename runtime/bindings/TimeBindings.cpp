// The internal calls of the managed Time class over the engine's time manager.
#include "runtime/bindings/InternalCallTable.h"

#include "runtime/core/time/TimeManager.h"

namespace
{
// 0 before the time manager exists (a host that runs no player loop).
float Time_get_deltaTime()
{
    const TimeManager* manager = TimeManagerInstance();
    return manager != nullptr ? manager->GetDeltaTime() : 0.0f;
}

const InternalCallRow kTimeRows[] = {
    {"QortaEngine.Time::get_deltaTime", (const void*)Time_get_deltaTime},
};
} // namespace

InternalCallGroup TimeBindingRows() { return MakeInternalCallGroup(kTimeRows); }
