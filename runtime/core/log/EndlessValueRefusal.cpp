// The one message of a refused endless script value, and the memory of which
// refusals were already said.
#include "runtime/core/log/EndlessValueRefusal.h"

#include "runtime/core/log/Log.h"

#include <atomic>
#include <cmath>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

namespace
{
// Each refusal said and not yet over. Objects destroyed while refused stay in
// it, so it is emptied once it grows past this: at worst a refusal is said twice.
const size_t kMostRefusalsRemembered = 1024;

struct SaidRefusals
{
    std::mutex mutex;
    std::set<std::tuple<std::string, int, const void*>> said;
    // A setter that takes its value looks no further while nothing is remembered.
    std::atomic<size_t> count{0};
};

SaidRefusals& Said()
{
    static SaidRefusals* refusals = new SaidRefusals();
    return *refusals;
}

bool Refuse(const char* property, double value, int instanceID, const void* subject)
{
    if (RefusalIsNew(property, instanceID, subject))
        LogStringFormat(kLogModeError, instanceID, "%s: %g is not a finite number and is refused", property, value);
    return false;
}

bool Accept(const char* property, int instanceID, const void* subject)
{
    RefusalOver(property, instanceID, subject);
    return true;
}
} // namespace

bool RefusalIsNew(const char* property, int instanceID, const void* subject)
{
    SaidRefusals& refusals = Said();
    std::lock_guard<std::mutex> lock(refusals.mutex);
    if (refusals.said.size() >= kMostRefusalsRemembered)
        refusals.said.clear();
    const bool added = refusals.said.emplace(property, instanceID, subject).second;
    refusals.count.store(refusals.said.size(), std::memory_order_relaxed);
    return added;
}

void RefusalOver(const char* property, int instanceID, const void* subject)
{
    SaidRefusals& refusals = Said();
    if (refusals.count.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> lock(refusals.mutex);
    refusals.said.erase(std::make_tuple(std::string(property), instanceID, subject));
    refusals.count.store(refusals.said.size(), std::memory_order_relaxed);
}

void ForgetRefusalsOf(const void* subject)
{
    SaidRefusals& refusals = Said();
    if (subject == nullptr || refusals.count.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> lock(refusals.mutex);
    for (auto it = refusals.said.begin(); it != refusals.said.end();)
        it = std::get<2>(*it) == subject ? refusals.said.erase(it) : std::next(it);
    refusals.count.store(refusals.said.size(), std::memory_order_relaxed);
}

bool AcceptFiniteValue(const char* property, double value, int instanceID, const void* subject)
{
    return std::isfinite(value) ? Accept(property, instanceID, subject) : Refuse(property, value, instanceID, subject);
}

bool AcceptNumber(const char* property, double value, int instanceID, const void* subject)
{
    return !std::isnan(value) ? Accept(property, instanceID, subject) : Refuse(property, value, instanceID, subject);
}
