// Events that reach the shell between frames (display list changes, ad
// banners, interstitials, an answered authorization request) and must not run
// scripts from inside a system callback: the callback raises a flag, and the
// player loop delivers every raised flag once per frame.
#pragma once

#include <cstdint>

// The five flags, each 0 or 1. Raised and delivered on the main thread only,
// so they need no lock, except the authorization flag, which is raised from
// the system's answering threads and read atomically.
struct PendingScriptEvents
{
    uint8_t displaysUpdated;
    uint8_t bannerClicked;
    uint8_t bannerLoaded;
    uint8_t interstitialLoaded;
    uint8_t authorizationFinished;
};

// Raising a flag that is already raised changes nothing: several raises
// between two frames give one delivery.
void RaiseDisplaysUpdatedEvent();
void RaiseBannerClickedEvent();
void RaiseBannerLoadedEvent();
void RaiseInterstitialLoadedEvent();
void RaiseAuthorizationFinishedEvent();

// The player loop's step, after the time update and before the fixed steps:
// delivers the raised flags in the order above and clears them.
void DeliverPendingScriptEvents();

// The flags as they stand (for the player's state queries and tests).
const PendingScriptEvents& GetPendingScriptEvents();
