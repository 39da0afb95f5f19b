// The base of everything a game object carries: the back reference to its
// game object and the four operations through which the game object tells its
// components about masks, destruction and deactivation.
#pragma once

#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/TaggedReferenceTransfer.h"
#include "runtime/scene/object/EditorExtension.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/TaggedReference.h"

#include <cstdint>

// References that tie a scene together (a component's game object, a game
// object's components, a transform's children): the reference collector follows them.
const uint32_t kSceneLinkMeta = kMetaFlag10000 | kStrongReferenceMeta | kMetaFlag1; // 0x10041

namespace Qorta
{
class Component : public EditorExtension
{
public:
    Component(MemoryLabel label, int creationMode);
    ~Component() override;

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    const char* GetObjectName() const override;
    void SetObjectName(const char* name) override;
    int DynamicClassID() const override { return kClassComponent; }

    // The message kinds this component wants its game object to collect.
    virtual uint32_t MessageInterestMask() { return 0; }
    virtual void OnGameObjectMaskChanged(uint32_t /*combinedMask*/) {}
    // Told before the component (or its whole game object) goes.
    virtual void WillDestroyGameObject() {}
    virtual void OnDeactivate(int /*deactivationMode*/) {}

    // The destroy path's name for the same call.
    void WillBeDestroyed() { WillDestroyGameObject(); }

    // The owning game object, resolving a stored reference in place; null
    // when the component is not attached.
    GameObject* GetGameObjectPtr() const;
    GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
    void SetGameObjectInternal(GameObject* gameObject);
    // The reference as stored (readers of stored data set the ID form).
    TaggedReference& GameObjectReference() { return m_GameObject; }

    void SendMessageToGameObject(const MessageIdentifier& message, MessageData& data);

    static const char* GetClassStringStatic() { return "Component"; }
    static void RegisterClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(Component)

private:
    void DropStoredGameObjectWhenUnlisted();

    mutable TaggedReference m_GameObject;
    // Set by reading a stored game object reference, cleared by its check on awake.
    uint8_t m_GameObjectUnchecked = 0;
};

Component* AsComponent(Object* object);

// The game object reference, left out of in-memory copies (the copy is
// attached by whoever made it).
template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    if ((transfer.GetFlags() & kTransferInMemoryCopy) == 0)
    {
        TransferTaggedReference<GameObject>(transfer, m_GameObject, "m_GameObject", kSceneLinkMeta);
        if constexpr (TransferFunction::kIsReading)
            m_GameObjectUnchecked = 1;
    }
}
} // namespace Qorta

void RegisterClass_Component();
