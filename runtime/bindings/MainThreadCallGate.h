// Internal calls that reach engine objects, the scene or loading run on the
// main thread only. Rather than a check in each of them, every row of the
// table also carries its call wrapped in MainThreadOnly, and the table
// registers the wrapper for such a call: on the main thread it calls the
// function with its arguments; on any other thread it raises a
// QortaException ("<Class>.<Method> can only be called from the main
// thread.") and returns zero (a value-initialised result) without running it.
#pragma once

#include "runtime/core/threads/ThreadID.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// A row's name as a template argument: each row gets a wrapper of its own,
// since two rows may share one function.
template<size_t N>
struct InternalCallName
{
    char text[N];
    constexpr InternalCallName(const char (&name)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = name[i];
    }
};

// Raises the refusal for the row named "QortaEngine.Class::Method".
ScriptingExceptionRaised RaiseCalledOffMainThread(const char* rowName);

template<InternalCallName Name, auto F, class R, class... A>
struct MainThreadOnlyCall
{
    static R Call(A... a)
    {
        if (!CurrentThreadIsMainThread()) [[unlikely]]
        {
            if constexpr (std::is_void_v<R>)
                SCRIPTINGAPI_RAISE_AND_RETURN(RaiseCalledOffMainThread(Name.text));
            else
                SCRIPTINGAPI_RAISE_AND_RETURN(RaiseCalledOffMainThread(Name.text), R());
        }
        return F(std::forward<A>(a)...);
    }
};

template<InternalCallName Name, auto F>
struct MainThreadOnly;
template<InternalCallName Name, class R, class... A, R (*F)(A...)>
struct MainThreadOnly<Name, F> : MainThreadOnlyCall<Name, F, R, A...>
{
};
