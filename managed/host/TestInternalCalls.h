// The internal calls that the managed tests of the scripting runtime call.
#pragma once

void RegisterTestInternalCalls();
