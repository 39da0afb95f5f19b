// The player's pause state.
#include "runtime/scene/time/PlayerPause.h"

namespace
{
int gPauseState = kPlayerRunning;
} // namespace

int GetPlayerPause() { return gPauseState; }
void SetPlayerPauseQuietly(int state) { gPauseState = state; }
