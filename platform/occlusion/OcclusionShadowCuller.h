// The occlusion layer's shadow-caster culler: which casters of a directional
// light may throw a shadow into what a camera's portal query reached. It is
// built in the caller's work area after the camera's query, and answers two
// queries: the static objects of the data and the dynamic boxes handed to it.
//
// A caster may shadow a reached cell when its box, swept away from the light
// across the whole extent of the cells, touches that cell. A static object is
// kept when it is in the frustum and either a reached cell lists it or its
// sweep touches a reached cell. A dynamic box is kept when it is in the
// frustum and either the camera saw it (the visible index list), its sweep
// touches a reached cell, or it lies outside every cell (the data says nothing
// about it, so it may be seen).
#pragma once

#include "platform/occlusion/OcclusionKit.h"

#include <cstddef>
#include <cstdint>

struct OcclusionShadowCuller;

struct OcclusionLight
{
    float toLight[3]; // the direction towards a directional light
};

// Builds the culler in area (16-byte aligned, at least
// kOcclusionShadowCullerSize bytes). boxes holds boxCount boxes as minimum
// then maximum corner (six floats each); visible lists indices into them, in
// increasing order. Null when the area is too small or misaligned, the data
// is missing, the camera's query reached nothing over this data (the query
// was unusable or not run) or the light's direction is not a direction. The
// culler reads the boxes, the indices and the camera's query until destroyed.
OcclusionShadowCuller* OcclusionCreateShadowCuller(void* area, size_t areaSize, const OcclusionData* data,
                                                   const OcclusionVisibility& cameraVisibility,
                                                   const OcclusionLight& light, const float* boxes, int boxCount,
                                                   const int* visible, int visibleCount);
void OcclusionDestroyShadowCuller(OcclusionShadowCuller* culler);
// Object indices of the data, in order; at most capacity. Answers the count.
int OcclusionQueryStaticShadowCasters(const OcclusionShadowCuller* culler, const OcclusionFrustum& frustum,
                                      int* indices, int capacity);
// Indices into the boxes, in order; at most capacity. Answers the count.
int OcclusionQueryDynamicShadowCasters(const OcclusionShadowCuller* culler, const OcclusionFrustum& frustum,
                                       int* indices, int capacity);
