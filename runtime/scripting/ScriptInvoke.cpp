/*
 * Turns a script's request to run a method by name later into delayed calls that share one
 * callback. The behaviour and that callback together mark an entry as an invoke, so cancelling and
 * querying find it again, and a name matcher narrows the search to one method. Without a delayed
 * call manager, scheduling and cancelling do nothing and queries answer false.
 */
#include "runtime/scripting/ScriptInvoke.h"

#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scripting/MonoBehaviour.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Either pass, whichever comes first once the entry is due.
const int kInvokePasses = kRunFixedFrameRate | kRunDynamicFrameRate;
const float kSmallestRepeatRate = 0.00001f;

// Invokes outlive disabling and deactivation: no enabled or active test here.
void InvokeCallback(Object* object, void* name)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodByName(static_cast<const char*>(name));
}

// Pairs with the strdup in InvokeDelayed, so it has to be the C library's free.
void ReleaseName(void* name) { std::free(name); }

// Turns strcmp's 0 for equal strings into a nonzero match; case counts.
int MatchesName(void* userData, void* matchData)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(matchData)) == 0;
}
} // namespace

bool InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float time, float repeatRate)
{
    // Written as a negation so that NaN, which fails both comparisons, is refused too. 0 and 0.5
    // pass; -1 and 0.00001 do not. It runs before the manager lookup, so a bad rate answers false
    // even without a manager.
    if (!(repeatRate > kSmallestRepeatRate || repeatRate == 0.0f))
        return false;
    DelayedCallManager* calls = DelayedCallManagerInstance();
    if (calls == nullptr)
        return true;
    // An infinite rate would leave the entry behind after its first call,
    // never due again: it is one call.
    if (std::isinf(repeatRate))
        repeatRate = 0.0f;
    calls->ScheduleCall(InvokeCallback, &behaviour, ScriptDelayOrNextPass(time),
                        strdup(methodName != nullptr ? methodName : ""), repeatRate, ReleaseName, kInvokePasses);
    return true;
}

void CancelInvokeByName(MonoBehaviour& behaviour, const char* methodName)
{
    if (DelayedCallManager* calls = DelayedCallManagerInstance())
        calls->CancelCalls(&behaviour, InvokeCallback, MatchesName, const_cast<char*>(methodName));
}

void CancelAllInvokes(MonoBehaviour& behaviour)
{
    // No matcher, so the name plays no part; the callback still limits this to invokes.
    if (DelayedCallManager* calls = DelayedCallManagerInstance())
        calls->CancelCalls(&behaviour, InvokeCallback, nullptr, nullptr);
}

bool IsInvokingAny(MonoBehaviour& behaviour)
{
    DelayedCallManager* calls = DelayedCallManagerInstance();
    return calls != nullptr && calls->HasCall(&behaviour, InvokeCallback, nullptr, nullptr);
}

bool IsInvokingName(MonoBehaviour& behaviour, const char* methodName)
{
    DelayedCallManager* calls = DelayedCallManagerInstance();
    return calls != nullptr && calls->HasCall(&behaviour, InvokeCallback, MatchesName, const_cast<char*>(methodName));
}
