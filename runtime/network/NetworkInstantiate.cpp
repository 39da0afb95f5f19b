// Network instantiation: a prefab's copy on every peer with the same view
// identifiers, sent as one buffered engine call and decoded the same way by
// the caller and by every receiver.
#include "runtime/network/NetworkManager.h"

#include "runtime/core/log/Log.h"
#include "runtime/network/BitstreamPacker.h"
#include "runtime/network/NetworkRPC.h"
#include "runtime/network/NetworkView.h"
#include "runtime/scene/clone/CloneObject.h"
#include "runtime/scene/clone/TempRemapTable.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScriptCache.h"

#include <cstdio>
#include <vector>

namespace
{
// The component index travels as one byte, and this value in it means that the prefab's game
// object itself was passed, not one of its components.
const uint8_t kWholeGameObject = 255;

// Accepts either form in which a prefab may be given, the game object or one of its components.
// Any other object, null included, gives null, as does a component attached to nothing.
Qorta::GameObject* GameObjectOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (Qorta::GameObject* gameObject = Qorta::AsGameObject(object))
        return gameObject;
    if (object->IsDerivedFrom(kClassComponent))
        return static_cast<Qorta::Component*>(object)->GetGameObjectPtr();
    return nullptr;
}

// Visits the components of each game object, then its children, depth
// first: the order in which both ends meet the views.
template <class Visit> void WalkHierarchy(Transform& transform, Visit& visit)
{
    // A visitor that returns false cuts off only the children of that game object; its siblings
    // are still visited. The order must stay the same on every peer, because identifiers are
    // matched to views by position alone and not by name.
    Qorta::GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr || !visit(*gameObject))
        return;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.ChildAt(i))
            WalkHierarchy(*child, visit);
}

// Whether a view already carries the identifier (a quiet lookup: the
// common case is that none does).
bool InstantiatedIDInUse(NetworkManager& manager, const NetworkViewID& id)
{
    for (NetworkViewList* list : {&manager.GetSyncViews(), &manager.GetNonSyncViews()})
        for (NetworkViewListNode* node = list->Begin(); node != list->End(); node = node->next)
            if (node->owner->GetViewID() == id)
                return true;
    return false;
}
} // namespace

// Runs in two modes over the same walk, so that counting and assigning cannot disagree. Counting
// adds the views to `count`, ignores `ids` and returns 0. Assigning takes `count` as the
// identifiers left and returns how many were used; afterwards `count` is 0 for an exact match,
// positive if identifiers remain and -1 if views were left over. Three views with two identifiers:
// two are set, the result is 2 and `count` is -1.
int CountOrAssignViewIDs(Transform& root, const NetworkViewID* ids, int& count, bool assign)
{
    int cursor = 0;
    auto visit = [&](Qorta::GameObject& gameObject) {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (gameObject.ComponentClassIDAtIndex(i) != kClassNetworkView)
                continue;
            if (!assign)
            {
                ++count;
                continue;
            }
            if (count <= 0)
            {
                // Surplus views keep the identifier they were cloned with.
                count = -1;
                return false;
            }
            static_cast<NetworkView*>(gameObject.ComponentAtIndex(i))->SetViewID(ids[cursor++]);
            --count;
        }
        return true;
    };
    WalkHierarchy(root, visit);
    return cursor;
}

static void SendOnNetworkInstantiate(Transform& root, uint64_t timestamp, const qnet::SystemAddress& sender)
{
    // The scripts are gathered first and each looked up again before its
    // call: one may destroy the clone (Network.Destroy is immediate).
    std::vector<int> scripts;
    auto gather = [&](Qorta::GameObject& gameObject) {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (gameObject.ComponentClassIDAtIndex(i) == kClassMonoBehaviour)
                scripts.push_back(gameObject.ComponentAtIndex(i)->GetInstanceID());
        return true;
    };
    WalkHierarchy(root, gather);
    for (int scriptID : scripts)
    {
        // The lookup by instance ID gives null for a script that an earlier callback destroyed,
        // where a kept pointer would dangle.
        MonoBehaviour* behaviour = AsMonoBehaviour(Object::InstanceIDToObjectNoLock(scriptID));
        if (behaviour == nullptr || behaviour->GetGameObjectPtr() == nullptr)
            continue;
        Qorta::GameObject& gameObject = behaviour->GetGameObject();
        // A behaviour without an instance cannot be called; it is logged against its game object,
        // and the remaining scripts still get their message.
        if (behaviour->GetInstance() == nullptr)
        {
            char text[512];
            snprintf(text, sizeof(text), "Network instantiated object, %s, has a missing script component attached",
                     gameObject.GetObjectName());
            LogString(kLogModeError, text, gameObject.GetInstanceID());
            continue;
        }
        MonoScriptCache* cache = behaviour->GetScriptCache();
        ScriptingMethod method = cache != nullptr ? cache->FindMethodByName("OnNetworkInstantiate")
                                                  : ScriptingMethod{nullptr, 0};
        if (method.method == nullptr)
            continue;
        qnet::BitStream empty;
        InvokeRPCMethod(*behaviour, method.method, empty, sender, NetworkViewID::Unassigned(), timestamp, nullptr);
    }
}

// Null covers two cases, an unknown GUID and a known one whose reference does not resolve.
// InstantiateFromStream looks the map up itself to log them apart.
Qorta::GameObject* NetworkManager::FindPrefabByGUID(const NetworkAssetGUID& guid)
{
    auto it = m_AssetToPrefab.find(guid);
    return it != m_AssetToPrefab.end() ? it->second.Resolve() : nullptr;
}

// Allocates one identifier per view of the prefab, packs everything into one stream, sends it,
// then rewinds the stream and decodes it locally. The caller's copy thus takes the same path as
// the remote ones and gets the same identifiers in the same order.
Object* NetworkManager::Instantiate(Object* prefab, const Vector3f& position, const Quaternionf& rotation, int group)
{
    if (m_PeerType == kDisconnected)
    {
        ErrorLog("Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    Qorta::GameObject* gameObject = GameObjectOf(prefab);
    if (gameObject == nullptr)
    {
        ErrorLog("The prefab '%s' reference must be a component or game object.",
                 prefab != nullptr ? prefab->GetObjectName() : "null");
        return nullptr;
    }
    NetworkAssetGUID guid;
    if (!FindGUIDByPrefab(gameObject->GetInstanceID(), guid))
    {
        ErrorLog("The object %s must be a prefab in the project view.", prefab->GetObjectName());
        return nullptr;
    }
    int componentIndex = kWholeGameObject;
    // When a component was passed, its index lets the receivers clone from the same component, and
    // the local call returns a component rather than the game object.
    if (prefab != gameObject)
        componentIndex = gameObject->FindComponentIndex(static_cast<Qorta::Component*>(prefab));
    int count = 0;
    if (Transform* transform = gameObject->FindTransformComponent())
        CountOrAssignViewIDs(*transform, nullptr, count, false);
    std::vector<NetworkViewID> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(AllocateViewID());

    qnet::BitStream stream;
    BitstreamPacker packer(stream, false);
    // The order from here to the identifiers is the message format and has to match the reads in
    // InstantiateFromStream: group, GUID words, index, position, rotation, count, identifiers. The
    // group stays first because OnNetworkInstantiate reads it ahead of the rest.
    packer.Serialize(group);
    for (uint32_t& word : guid.data)
    {
        int value = int(word);
        packer.Serialize(value);
    }
    char index = char(uint8_t(componentIndex));
    packer.Serialize(index);
    Vector3f p = position;
    Quaternionf q = rotation;
    packer.Serialize(p, -1.0f);
    packer.Serialize(q, -1.0f);
    packer.Serialize(count);
    for (NetworkViewID& id : ids)
        packer.Serialize(id);
    // Sent before the local copy is made: its OnNetworkInstantiate scripts run inside
    // InstantiateFromStream and may issue calls of their own on the new views, which should follow
    // the creation and not precede it.
    PerformRPC(kRPCNetworkInstantiate, 6, stream, ids.empty() ? NetworkViewID::Unassigned() : ids[0], uint32_t(group));
    stream.ResetReadPointer();
    return InstantiateFromStream(stream, m_Peer->GetInternalID(), qnet::GetTimeMS());
}

// A null result does not by itself mean the message was bad; `refused` tells that. It is true
// while the fixed fields are being read, false once they are whole, and true again if the
// identifiers are cut short or not the sender's to use. An unknown asset gives null with `refused`
// false, so the server still relays the call to clients that may have the prefab.
Object* NetworkManager::InstantiateFromStream(qnet::BitStream& stream, const qnet::SystemAddress& sender,
                                              uint64_t timestamp, bool* refused)
{
    if (refused != nullptr)
        *refused = true;
    BitstreamPacker packer(stream, true);
    int group = 0;
    packer.Serialize(group);
    NetworkAssetGUID guid;
    for (uint32_t& word : guid.data)
    {
        int value = 0;
        packer.Serialize(value);
        word = uint32_t(value);
    }
    char index = 0;
    packer.Serialize(index);
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    packer.Serialize(position, -1.0f);
    packer.Serialize(rotation, -1.0f);
    int count = 0;
    packer.Serialize(count);
    if (!packer.IsOk())
    {
        ErrorLog("Network.Instantiate from %s dropped: the message is cut short", sender.ToString(true).c_str());
        return nullptr;
    }
    if (refused != nullptr)
        *refused = false;
    auto found = m_AssetToPrefab.find(guid);
    if (found == m_AssetToPrefab.end())
    {
        ErrorLog("Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
                 "project");
        return nullptr;
    }
    Qorta::GameObject* prefab = found->second.Resolve();
    if (prefab == nullptr)
    {
        ErrorLog("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    uint8_t componentIndex = uint8_t(index);
    if (componentIndex != kWholeGameObject)
    {
        if (componentIndex >= prefab->GetComponentCount())
        {
            ErrorLog("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = prefab->ComponentAtIndex(componentIndex);
    }
    // The count comes from the network: no more identifiers are read than
    // the prefab has views, so a hostile count allocates nothing.
    int prefabViews = 0;
    if (Transform* transform = prefab->FindTransformComponent())
        CountOrAssignViewIDs(*transform, nullptr, prefabViews, false);
    // With two views in the prefab, a count of 1000000 is read as 2 and a count of -5 as 0. Both
    // then differ from `count`, which the mismatch message further down reports.
    int readable = count < 0 ? 0 : (count > prefabViews ? prefabViews : count);
    std::vector<NetworkViewID> ids(static_cast<size_t>(readable));
    for (NetworkViewID& id : ids)
        packer.Serialize(id);
    if (!packer.IsOk())
    {
        ErrorLog("Network.Instantiate from %s dropped: its view identifiers are cut short",
                 sender.ToString(true).c_str());
        if (refused != nullptr)
            *refused = true;
        return nullptr;
    }
    // A client may hand out only identifiers of its own batches that no view
    // carries yet: others would take over another player's or the scene's
    // views (their state, calls and destroy go to whichever is found first).
    if (m_PeerType == kServer && sender != m_Peer->GetInternalID())
    {
        int player = FindPlayerIndex(sender);
        for (const NetworkViewID& id : ids)
            if (m_ViewIDAllocator.FindOwner(id) != player || InstantiatedIDInUse(*this, id))
            {
                ErrorLog("Network.Instantiate from %s refused: view ID %s is not a free identifier of that player",
                         sender.ToString(true).c_str(), id.GetString().c_str());
                if (refused != nullptr)
                    *refused = true;
                return nullptr;
            }
    }
    TempRemapTable table;
    // Cloned without awaking, so that the views carry their network identifiers before
    // AwakeAndActivateClones wakes them. The scripts' OnNetworkInstantiate comes last, when the
    // clone is awake and its views can be addressed.
    Object* clone = InstantiateObjectNoAwake(source, position, rotation, table);
    if (clone == nullptr)
        return nullptr;
    Qorta::GameObject* cloneObject = GameObjectOf(clone);
    Transform* root = cloneObject != nullptr ? cloneObject->FindTransformComponent() : nullptr;
    int left = readable;
    if (root != nullptr)
        CountOrAssignViewIDs(*root, ids.data(), left, true);
    // A mismatch is only logged and the clone is kept: surplus views retain the identifiers they
    // were cloned with, and surplus identifiers go unused.
    if (left != 0 || readable != count)
        ErrorLog("Network.Instantiate received non-matching number of view id's as contained in prefab");
    AwakeAndActivateClones(table);
    // The instance ID is taken before the scripts run, since afterwards `clone` may point to a
    // destroyed object and could not be asked for it.
    int cloneID = clone->GetInstanceID();
    if (root != nullptr)
        SendOnNetworkInstantiate(*root, timestamp, sender);
    // Destroyed by its own OnNetworkInstantiate: nothing to hand back.
    return NetworkObjectAlive(clone, cloneID) ? clone : nullptr;
}
