// The line walk that the headless player's input scripts share: one step a
// line, blank lines and lines starting with '#' skipped, a trailing CR dropped.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Hands each step line to read; the first refusal stops the walk, with
// "line N: " and the reason read gave as the error.
bool ForEachScriptLine(const std::string& text,
                       const std::function<bool(const std::string& line, std::string& reason)>& read,
                       std::string& error);

// Steps with a frame, one a line in frame order: parse(line, step, reason)
// reads one step; a frame before the previous step's is refused.
template<class Step, class Parse>
bool ReadFrameOrderedScript(const std::string& text, std::vector<Step>& steps, Parse parse, std::string& error)
{
    steps.clear();
    return ForEachScriptLine(
        text,
        [&steps, &parse](const std::string& line, std::string& reason) {
            Step step;
            if (!parse(line, step, reason))
                return false;
            if (!steps.empty() && step.frame < steps.back().frame)
            {
                reason = "frames must not go back";
                return false;
            }
            steps.push_back(step);
            return true;
        },
        error);
}
