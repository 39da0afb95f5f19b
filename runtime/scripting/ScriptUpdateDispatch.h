// The behaviour managers' walks over script behaviours, run in managed code:
// each update list keeps a managed mirror (QortaEngine.ScriptUpdateList) of
// its active ring, and a frame's walk of one list is one call into it.
#pragma once

// Fills and empties the managers' dispatch slots (the MonoBehaviour class's
// initialisation and clean-up).
void InstallScriptUpdateDispatch();
void RemoveScriptUpdateDispatch();
