// The GUI style record's way into script fields.
#pragma once

// Fills the script fields' style slots, so GUIStyle fields are stored with
// the style's own body; slots already filled stay as they are.
void InstallGUIStyleFieldSlots();
