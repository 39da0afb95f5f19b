// The mouse cursor a game chose: the default from the player settings, the
// current one, and per device texture the hotspot last used with it. Nothing
// is drawn on this platform; the calls only change this state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class Texture;

struct CursorRecord
{
    int32_t reserved = 0;
    int32_t textureInstanceID = 0;
    float hotspotX = 0.0f;
    float hotspotY = 0.0f;
};

class CursorState
{
public:
    // Null: back to the default cursor. A texture already used with a hotspot
    // less than 1e-6 away on both axes reuses its entry.
    void SetCursor(const Texture* texture, float hotspotX, float hotspotY);
    // Null changes nothing.
    void SetDefaultCursor(const Texture* texture, float hotspotX, float hotspotY);

    // The same by the texture's device texture ID and instance ID.
    void SetCursor(int textureID, int instanceID, float hotspotX, float hotspotY);
    void ClearCursor();
    void SetDefaultCursor(int instanceID, float hotspotX, float hotspotY);

    const CursorRecord& DefaultCursor() const { return m_Default; }
    const CursorRecord& CurrentCursor() const { return m_Current; }
    bool HasDefaultCursor() const { return m_DefaultSet != 0; }
    size_t TextureEntryCount() const { return m_Textures.size(); }

    // Frees the state at engine shut-down; the next use starts empty.
    static void Release();

private:
    CursorRecord m_Default;
    CursorRecord m_Current;
    uint8_t m_DefaultSet = 0;
    std::map<int, CursorRecord> m_Textures;
};

// Created empty on first use.
CursorState& CursorStateInstance();

// Fills the player settings' default-cursor slot and the shut-down slot.
void InstallCursorStateSlots();
