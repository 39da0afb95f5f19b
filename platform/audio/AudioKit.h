// The audio kit: everything the engine's audio module calls.
#pragma once

#include "platform/audio/AudioKitChannel.h"
#include "platform/audio/AudioKitChannelGroup.h"
#include "platform/audio/AudioKitDSP.h"
#include "platform/audio/AudioKitOutputSetting.h"
#include "platform/audio/AudioKitResult.h"
#include "platform/audio/AudioKitRecord.h"
#include "platform/audio/AudioKitReverb.h"
#include "platform/audio/AudioKitSound.h"
#include "platform/audio/AudioKitSystem.h"
#include "platform/audio/AudioKitTypes.h"
