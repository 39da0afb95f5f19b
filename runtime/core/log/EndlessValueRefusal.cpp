// The one message of a refused endless script value.
#include "runtime/core/log/EndlessValueRefusal.h"

#include "runtime/core/log/Log.h"

#include <cmath>

namespace
{
bool Refuse(const char* property, double value, int instanceID)
{
    LogStringFormat(kLogModeError, instanceID, "%s: %g is not a finite number and is refused", property, value);
    return false;
}
} // namespace

bool AcceptFiniteValue(const char* property, double value, int instanceID)
{
    return std::isfinite(value) || Refuse(property, value, instanceID);
}

bool AcceptNumber(const char* property, double value, int instanceID)
{
    return !std::isnan(value) || Refuse(property, value, instanceID);
}
