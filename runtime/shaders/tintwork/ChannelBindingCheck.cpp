// Channel binding validity of the explicit "Bind" commands.
#include "runtime/shaders/tintwork/ChannelBindingCheck.h"

#include "runtime/core/utility/StringUtility.h"
#include "runtime/gfx/ShaderErrors.h"

namespace Tintwork
{
// Matches source and target numbers against a fixed table; the validating form adds an error for a
// refused pair, so both give the same verdict.
bool IsValidChannelBinding(int source, int target)
{
    if (target == 0 || (target >= 13 && target <= 28))
        return true; // no input, or a generic attribute
    if (source == 0)
        return target == 1;
    // Normal is source 1 but target 3, while color is 2 on both sides.
    if (source == 1)
        return target == 3;
    if (source == 2)
        return target == 2;
    if (source >= 3 && source <= 5)
        return target >= 4 && target <= 12;
    // Source -1 ends here unless the target is 0 or an attribute.
    return false;
}

bool ValidateChannelBinding(int source, int target, ShaderErrors& errors)
{
    const bool valid = IsValidChannelBinding(source, target);
    if (!valid)
        errors.AddError(FormatToString("Invalid channel binding (%d to %d)", source, target).c_str(), 0, false, false);
    return valid;
}
} // namespace Tintwork
