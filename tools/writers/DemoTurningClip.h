// The demo's turning clip: one rotation curve on the animated object itself
// that turns it about y at a steady kDegreesPerSecond, a full turn in
// kPeriodSeconds, looping, its rotation stored compressed. Written by the data
// builder and sampled by the animation tests.
#pragma once

class AnimationClip;

struct DemoTurningClip
{
    static constexpr float kPeriodSeconds = 4.0f;
    static constexpr float kDegreesPerSecond = 360.0f / kPeriodSeconds;
    static constexpr int kKeyCount = 5; // every quarter turn, both ends included
};

// A new registered clip named "Turn", awake.
AnimationClip* NewDemoTurningClip();
