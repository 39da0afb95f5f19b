/*
 * Keeps which mouse cursor is chosen as plain process-wide state, created on first use and freed
 * at shut-down. The overloads that take a texture unpack it into IDs and forward to those that
 * take numbers, which build the records. The current record is a copy, so it stays valid when its
 * map entry is erased. The installer connects this state to the player settings and to the
 * engine's shut-down through registered slots.
 */
#include "runtime/player/CursorState.h"

#include "runtime/gfx/Texture.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/settings/SettingsRegistrations.h"

#include <cmath>

namespace
{
// The tolerance matters only for small hotspots: above 16, neighbouring floats lie about 1.9e-6
// apart, so only equal values match.
const float kSameHotspot = 1e-6f;
CursorState* gCursorState = nullptr;
} // namespace

CursorState& CursorStateInstance()
{
    if (gCursorState == nullptr)
        gCursorState = new CursorState;
    return *gCursorState;
}

void CursorState::Release()
{
    delete gCursorState;
    gCursorState = nullptr;
}

void CursorState::ClearCursor() { m_Current = m_Default; }

void CursorState::SetCursor(int textureID, int instanceID, float hotspotX, float hotspotY)
{
    auto found = m_Textures.find(textureID);
    if (found != m_Textures.end())
    {
        const CursorRecord& entry = found->second;
        if (std::fabs(hotspotX - entry.hotspotX) < kSameHotspot && std::fabs(hotspotY - entry.hotspotY) < kSameHotspot)
        {
            m_Current = entry;
            return;
        }
        // A texture holds one entry, and emplace would not overwrite it, so the old hotspot has to
        // go first.
        m_Textures.erase(found);
    }
    CursorRecord record;
    record.textureInstanceID = instanceID;
    record.hotspotX = hotspotX;
    record.hotspotY = hotspotY;
    m_Textures.emplace(textureID, record);
    m_Current = record;
}

void CursorState::SetDefaultCursor(int instanceID, float hotspotX, float hotspotY)
{
    CursorRecord record;
    record.textureInstanceID = instanceID;
    record.hotspotX = hotspotX;
    record.hotspotY = hotspotY;
    m_Default = record;
    // Setting the default also replaces whatever cursor was current.
    m_Current = record;
    m_DefaultSet = 1;
}

void CursorState::SetCursor(const Texture* texture, float hotspotX, float hotspotY)
{
    if (texture == nullptr)
        ClearCursor();
    else
        SetCursor(texture->GetTextureID(), texture->GetInstanceID(), hotspotX, hotspotY);
}

void CursorState::SetDefaultCursor(const Texture* texture, float hotspotX, float hotspotY)
{
    if (texture != nullptr)
        SetDefaultCursor(texture->GetInstanceID(), hotspotX, hotspotY);
}

void InstallCursorStateSlots()
{
    // Texture2D derives from Texture alone, so its pointer is the texture's.
    Registered<CursorSlots>().SetDefaultCursor = [](Texture2D* texture, float hotspotX, float hotspotY) {
        CursorStateInstance().SetDefaultCursor(reinterpret_cast<const Texture*>(texture), hotspotX, hotspotY);
    };
    Registered<CursorManagerSlots>().Destroy = CursorState::Release;
}
