// Animation clips from outside bytes: a stored clip (curves, compressed
// rotation curves, compiled constant, bindings, events) is read and woken,
// its range taken, played and sampled by an Animation on a small hierarchy,
// sampled onto the hierarchy directly, and written back. Only the readers'
// own checks may refuse the data; nothing may read or write outside it.
//
// Input: a sampling-time byte (in tenths of a second), then the stored clip.
#include "fuzz/FuzzProcess.h"

#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/SampleAnimationClip.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <cmath>
#include <string>

namespace
{
// Builds a named, active game object with a transform, under the parent if one is given. The names
// matter, because curve paths such as "arm/hand" are made of them.
Transform* NewNode(const char* name, Transform* parent)
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    gameObject->SetObjectName(name);
    Transform* transform =
        static_cast<Transform*>(AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr));
    if (parent != nullptr)
        transform->SetParent(parent);
    gameObject->Activate();
    return transform;
}

AnimationClip* NewClip(const char* name)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetObjectName(name);
    return clip;
}

// A turn about Y as a unit quaternion, which holds the sine and cosine of half the angle; dividing
// by 360 instead of 180 does the halving. For 90 degrees, half is about 0.785 radians, giving (0,
// 0.707, 0, 0.707).
Quaternionf TurnY(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
}

// Gives the clip in the target's input layout. The leading byte 5 is the sampling time in tenths,
// so a seed is sampled at 0.5 s, between its first and last keys.
std::string Stored(AnimationClip& clip)
{
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    WriteObjectToMemory(clip, bytes, 0);
    // The length is passed along with the pointer because the stored bytes may contain zeros,
    // which would otherwise end the string early.
    return std::string(1, '\5') + std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Fills the curve lists that go into each seed; extras adds object references, an event and a
// generic binding.
void FillSeedClip(AnimationClip& clip, bool extras)
{
    // "arm" and "arm/hand" match the nodes LLVMFuzzerTestOneInput builds. Rename one side alone
    // and these curves no longer find their transforms.
    const char* paths[] = { "", "arm", "arm/hand" };
    for (int i = 0; i < 3; ++i)
    {
        QuaternionCurve rotation;
        rotation.path = paths[i];
        // The third curve starts at -0.5 while the others start at 0, so the clip has a key before
        // time zero and its curves differ in length.
        rotation.curve.AddKey(KeyframeQuaternion(i == 2 ? -0.5f : 0.0f, TurnY(0.0f)));
        rotation.curve.AddKey(KeyframeQuaternion(1.0f, TurnY(90.0f)));
        clip.GetRotationCurves().push_back(rotation);
    }
    Vector3Curve position;
    position.path = "arm";
    position.curve.AddKey(KeyframeVector3(0.0f, Vector3f(0, 0, 0)));
    position.curve.AddKey(KeyframeVector3(1.0f, Vector3f(1, 2, 3)));
    clip.GetPositionCurves().push_back(position);
    // The position curve serves as the scale curve too, so "arm" is scaled from (0, 0, 0) at time
    // 0 to (1, 2, 3) at time 1; the zero scale is part of the seed.
    clip.GetScaleCurves().push_back(position);
    FloatCurve height;
    height.path = "arm/hand";
    height.classID = kClassTransform;
    height.attribute = "m_LocalPosition.y";
    height.curve.AddKey(Keyframe(0.0f, 0.0f));
    height.curve.AddKey(Keyframe(1.0f, 2.0f));
    clip.GetFloatCurves().push_back(height);
    if (!extras)
        return;
    PPtrCurve reference;
    reference.path = "arm";
    reference.attribute = "m_Sprite";
    reference.classID = 212;
    // Both keys hold the null reference, so the seed depends on no other object.
    reference.curve.push_back(PPtrKeyframe{ 0.0f, PPtr<Object>(0) });
    reference.curve.push_back(PPtrKeyframe{ 0.5f, PPtr<Object>(0) });
    clip.GetPPtrCurves().push_back(reference);
    AnimationEvent event;
    // The event sits at 0.5 s, the same time that the seed's leading byte selects.
    event.time = 0.5f;
    event.functionName = "Hit";
    event.data = "left";
    clip.AddEvent(event);
    clip.GetBindingConstant().genericBindings.push_back(GenericBinding{ 1, 2, 0, 4, 0, 0 });
}
} // namespace

void WriteFuzzSeeds()
{
    struct Seed
    {
        const char* name;
        bool compressed, constant, extras;
    };
    const Seed seeds[] = {
        { "plain", false, false, false },
        { "compressed", true, false, false },
        { "constant", false, true, false },
        { "events-and-references", false, false, true },
        { "everything", true, true, true },
    };
    for (const Seed& seed : seeds)
    {
        AnimationClip* clip = NewClip(seed.name);
        clip->SetWrapMode(2);
        clip->SetCompressed(seed.compressed);
        FillSeedClip(*clip, seed.extras);
        // The curves are filled in before the constant is allocated. If the allocation gives null,
        // the seed is still written, just without the loop flag.
        if (seed.constant)
        {
            clip->SetAnimationType(kClipTypeGeneric);
            if (ClipMuscleConstant* constant = clip->AllocateMuscleClip(2048))
                constant->m_LoopTime = true;
        }
        FuzzSeeds::Add(std::string("clip-") + seed.name, Stored(*clip));
    }
    // One sweep at the end is enough, since Stored returns the bytes as a string of their own that
    // doesn't need the clips.
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    // One byte covers 0 to 25.5 s, so a sample can fall well past the end of a short clip; 5 gives
    // 0.5 s.
    const float time = input.Take<uint8_t>() * 0.1f;
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    // The hierarchy root, arm, hand exists before any sampling, so that curve paths in the data
    // have something to land on.
    Transform* root = NewNode("root", nullptr);
    Transform* arm = NewNode("arm", root);
    NewNode("hand", arm);
    AnimationClip* clip = NewClip("clip");
    ReadObjectFromMemory(*clip, bytes, 0);
    // Waking comes after the read and before the first use, the order of a load from disk; the
    // range is then taken from the curves just read.
    clip->AwakeAfterLoad(kDidLoadFromDisk);
    clip->GetRange();

    Animation* animation =
        static_cast<Animation*>(AddComponentByClassID(*root->GetGameObjectPtr(), kClassAnimation, nullptr, nullptr));
    if (animation != nullptr)
    {
        animation->AddClip(*clip);
        // The clip is asked for its name here and below, as the read may have replaced the "clip"
        // it was made with.
        animation->Play(clip->GetObjectName(), 0);
        if (AnimationState* state = animation->GetState(clip->GetObjectName()))
            state->SetTime(time);
        animation->Sample();
    }
    // This sampling doesn't go through the Animation, so it runs even when that component could
    // not be added.
    SampleAnimationClip(*root->GetGameObjectPtr(), *clip, time, clip->GetWrapMode());

    // The result is thrown away: writing is done only to run the writer over whatever the reader
    // accepted.
    DynamicArray<UInt8> written(kMemTempAlloc);
    WriteObjectToMemory(*clip, written, 0);
    // Many inputs run in one process, so the objects must go before the next one starts.
    DestroyAllObjects();
    return 0;
}
