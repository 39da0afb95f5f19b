// The scripts' line walk.
#include "platform/ios/DeviceScriptLines.h"

#include <sstream>

// Splits the text with getline and passes each step line on whole, leading blanks included, until
// the callback refuses one; error is written only then.
bool ForEachScriptLine(const std::string& text,
                       const std::function<bool(const std::string& line, std::string& reason)>& read,
                       std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::string reason;
        if (!read(line, reason))
        {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}
