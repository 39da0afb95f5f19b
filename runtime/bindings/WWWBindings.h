// The engine's answers to what a coroutine yielded: a web request object
// waits for its download, an AsyncOperation handle for its operation. The
// runtime installs them when it registers the internal calls; a host with
// yield kinds of its own passes everything else on to these.
#pragma once

#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/ScriptingRegistrations.h"

const CoroutineYieldSlots& EngineCoroutineYieldSlots();
