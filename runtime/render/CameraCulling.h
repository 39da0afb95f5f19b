// The steps of a camera's culling after the scene's index lists are filled:
// the visible nodes and their will-render calls, the renderers' transform
// info, and the lights and shadow casters of what was seen.
#pragma once

#include <vector>

struct CameraCullOutput;
struct CulledNode;
struct SceneCullSetup;
struct SceneNode;

// Fills the visible lists, then the visible nodes (dropping those whose
// renderer left during the calls), sends the calls and prepares the lights.
void CullSceneForCamera(SceneCullSetup& setup, CameraCullOutput& output);
// "OnWillRenderObject" to each node's game object, in order, while the scene
// defers its changes; nodes whose renderer is leaving are skipped.
void SendWillRenderObject(const std::vector<const SceneNode*>& nodes);
void RefreshVisibleTransformInfo(std::vector<CulledNode>& nodes);
// The active lights, each node's lights and the shadow-casting lights.
void PrepareShadowCasterCulling(SceneCullSetup& setup, CameraCullOutput& output);
