// Channel binding validity of the explicit "Bind" commands.
#include "runtime/shaders/tintwork/ChannelBindingCheck.h"

#include "runtime/core/utility/StringUtility.h"
#include "runtime/gfx/ShaderErrors.h"

namespace Tintwork
{
bool ValidateChannelBinding(int source, int target, ShaderErrors& errors)
{
    bool valid;
    if (target == 0 || (target >= 13 && target <= 28))
        valid = true; // no input, or a generic attribute
    else if (source == 0)
        valid = target == 1;
    else if (source == 1)
        valid = target == 3;
    else if (source == 2)
        valid = target == 2;
    else if (source >= 3 && source <= 5)
        valid = target >= 4 && target <= 12;
    else
        valid = false;
    if (!valid)
        errors.AddError(FormatToString("Invalid channel binding (%d to %d)", source, target).c_str(), 0, false, false);
    return valid;
}
} // namespace Tintwork
