// Stored references to Texture2D objects, for code that resolves them as any
// texture and does not need the class itself (the player settings hold the
// reference's stored type name until the class joins).
#pragma once

#include "runtime/scene/transfer/PPtr.h"
#include "runtime/settings/PlayerSettings.h"
