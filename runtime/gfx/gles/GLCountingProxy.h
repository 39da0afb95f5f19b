// A table that forwards every call to another table and counts calls per
// function, so tests and benchmarks can see which GL calls a path issues.
// One proxy at a time: it becomes the active table and puts the previous one
// back when it goes.
#pragma once

#include "runtime/gfx/gles/GLFunctions.h"

class GLCountingProxy
{
public:
    explicit GLCountingProxy(const GLFunctions& forwardTo);
    ~GLCountingProxy();
    GLCountingProxy(const GLCountingProxy&) = delete;
    GLCountingProxy& operator=(const GLCountingProxy&) = delete;

    int Calls(GLFunctionIndex function) const;
    int TotalCalls() const;
    void ResetCounts();

private:
    GLFunctions m_Table;
    GLFunctions* m_Previous;
};
