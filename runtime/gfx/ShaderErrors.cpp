// Order and upkeep of a shader's error list.
#include "runtime/gfx/ShaderErrors.h"

#include <cstring>

namespace Tintwork
{
bool ShaderError::operator<(const ShaderError& other) const
{
    if (warning != other.warning)
        return !warning;
    if (line != other.line)
        return line < other.line;
    // Byte-wise over the shorter length; a prefix sorts first.
    const size_t shorter = std::min(message.size(), other.message.size());
    const int order = std::memcmp(message.data(), other.message.data(), shorter);
    if (order != 0)
        return order < 0;
    return message.size() < other.message.size();
}

void ShaderErrors::AddError(const char* message, int line, bool warning, bool retained)
{
    m_Errors.insert(ShaderError{EngineString(message), line, warning, retained});
}

bool ShaderErrors::HasErrors() const
{
    // Errors sort before warnings.
    return !m_Errors.empty() && !m_Errors.begin()->warning;
}

void ShaderErrors::ClearUnretained()
{
    for (Set::iterator it = m_Errors.begin(); it != m_Errors.end();)
    {
        if (it->retained)
            ++it;
        else
            it = m_Errors.erase(it);
    }
}
} // namespace Tintwork
