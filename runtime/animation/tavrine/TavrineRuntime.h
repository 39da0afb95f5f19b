// The animation runtime's start-up items, run once by the animation module's
// set-up: the name tables it hashes and the field renames of its stored
// records.
#pragma once

namespace tavrine
{
void RegisterTavrineRuntime();
} // namespace tavrine
