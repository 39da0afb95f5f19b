// Key-level editing of the float, Vector3 and quaternion curves at run time:
// adding a key and smoothing around it, moving a key, smoothing slopes (with
// clamped or looping ends), loop keys, sampling a key between two keys,
// sign-continuous rotations, cutting a time range out of a curve and merging
// a float curve into one component of a Vector3 or quaternion curve. Every
// operation that changes keys leaves the curve's evaluation caches reset.
// Key indexes are the caller's to check.
#pragma once

#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/curves/AnimationCurveQuaternion.h"
#include "runtime/core/curves/AnimationCurveVector3.h"

// A moved key closer than this to another key keeps its old time; neighbour
// intervals not longer than this give a slope of 0 when smoothing.
constexpr float kCurveKeyTimeTolerance = 1e-5f;
// A range end closer than this to a key takes that key; a shorter range
// yields nothing.
constexpr float kCurveRangeTolerance = 0.001f;
// Key times closer than this are the same time when merging curves.
constexpr float kCurveMergeTolerance = 2e-6f;

// Inserts (time, value) with flat slopes and smooths it and its neighbours;
// the new key's index, or -1 when a key has that time already.
int AddSmoothedKey(AnimationCurve& curve, float time, float value);

// Replaces key index by key; a time that would collide with a neighbour, the
// first or the last key keeps the old time, so the key is never lost. The
// moved key's index (-1 for an index outside the keys).
int MoveKey(AnimationCurve& curve, int index, const Keyframe& key);

// Both slopes of key index from its neighbours: weight 1 takes the slope
// to the previous key, -1 the one to the next, 0 their mean.
void SmoothTangents(AnimationCurve& curve, int index, float weight);
void SmoothTangents(AnimationCurveQuaternion& curve, int index, float weight);

// As SmoothTangents, with the neighbours of a looping curve: the first key's
// previous key is the one before the last, the last key's next is key 1.
template<class T>
void SmoothTangentsLooped(AnimationCurveTpl<T>& curve, int index, float weight);

// Adds a key at time with the first key's value and out slope and smooths
// both ends as a loop.
template<class T>
void AddLoopKey(AnimationCurveTpl<T>& curve, float time);

// The key at time t of the segment from a to b (held values outside it).
template<class T>
KeyframeTpl<T> InterpolateKey(const KeyframeTpl<T>& a, const KeyframeTpl<T>& b, float t);

// Flips keys whose rotation points away from the key before (the first key
// compares with the last), then smooths every key.
void EnsureContinuity(AnimationCurveQuaternion& curve);
// Flips the last key towards the one before and smooths it as a loop.
void MakeLastKeyContinuous(AnimationCurveQuaternion& curve);

// The key nearest to t (ties to the earlier one); -1 for a curve without keys.
template<class T>
int FindNearestKey(const AnimationCurveTpl<T>& curve, float t);

// Fills destination with source's keys between start and stop (start <= stop,
// clamped to the keys), sampling the ends between keys, with times shifted by
// -start; its wrap modes stay. False, destination untouched, for fewer than
// two keys or a range shorter than the range tolerance.
template<class T>
bool ExtractRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float stop);

// Merges the float curve into component index (x, y, z, w) of destination:
// destination gets a key at every key time of the float curve and every key
// takes that component from it; the other components stay.
template<class T>
void SetComponentFromCurve(const AnimationCurve& source, int component, AnimationCurveTpl<T>& destination);
