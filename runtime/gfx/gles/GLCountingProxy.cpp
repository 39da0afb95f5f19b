// Each function of the proxy is a thunk made per table index: it counts and
// calls the forwarded function of the same index.
#include "runtime/gfx/gles/GLCountingProxy.h"

#include <cassert>

namespace
{
// The counters and forward pointers are static because a thunk is a plain GL function pointer and
// has no object to read them from. Entry i of both arrays belongs to the same GL function.
void* gForward[kGLFunctionCount];
int gCounts[kGLFunctionCount];
bool gProxyAlive = false;

template<int Index, class Function>
struct CountingThunk;

// Matching on the pointer type gives each thunk the exact signature and calling convention of the
// table slot it fills.
template<int Index, class Result, class... Arguments>
struct CountingThunk<Index, Result(GL_APIENTRY*)(Arguments...)>
{
    static Result GL_APIENTRY Call(Arguments... arguments)
    {
        ++gCounts[Index];
        return reinterpret_cast<Result(GL_APIENTRY*)(Arguments...)>(gForward[Index])(arguments...);
    }
};
} // namespace

GLCountingProxy::GLCountingProxy(const GLFunctions& forwardTo) : m_Previous(gGLFunctions)
{
    assert(!gProxyAlive);
    gProxyAlive = true;
// The pointers are copied, so forwardTo may be the table that is active now, and later changes to
// it are not followed.
#define QORTA_GL_PROXY(type, name)                                          \
    gForward[kGLFunction_##name] = reinterpret_cast<void*>(forwardTo.name); \
    m_Table.name = &CountingThunk<kGLFunction_##name, type>::Call;
    QORTA_GL_FUNCTIONS(QORTA_GL_PROXY)
#undef QORTA_GL_PROXY
    ResetCounts();
    SetActiveGLFunctions(&m_Table);
}

GLCountingProxy::~GLCountingProxy()
{
    // The old table goes back first, because m_Table dies with this object.
    SetActiveGLFunctions(m_Previous);
    gProxyAlive = false;
}

int GLCountingProxy::Calls(GLFunctionIndex function) const
{
    return gCounts[function];
}

int GLCountingProxy::TotalCalls() const
{
    int total = 0;
    for (int count : gCounts)
        total += count;
    return total;
}

void GLCountingProxy::ResetCounts()
{
    for (int& count : gCounts)
        count = 0;
}
