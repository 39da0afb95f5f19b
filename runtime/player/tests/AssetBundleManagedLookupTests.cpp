// Bundle lookups by managed type in a running player: script classes, their
// base classes and engine types against game-object and component assets.
#include "runtime/player/tests/ScriptBehaviourTestFixture.h"
#include "runtime/scripting/AssetBundleManagedLookup.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/serialize/AssetBundle.h"

#include "runtime/scene/object/ClassRegistry.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>

namespace
{
class BundleManagedLookup : public ScriptBehaviourTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        ScriptBehaviourTest::AddStandIns(standIns);
        RegisterClass_AssetBundle();
    }

    // "<game object>" for a game object, "<game object>:<class>" for a
    // component, the class being the managed one (script classes by name).
    std::string Names(const std::vector<Object*>& objects)
    {
        std::string names;
        for (Object* object : objects)
        {
            std::string name = "null";
            if (Qorta::GameObject* gameObject = object != nullptr ? Qorta::AsGameObject(object) : nullptr)
                name = gameObject->GetObjectName();
            else if (Qorta::Component* component = dynamic_cast<Qorta::Component*>(object))
                name = std::string(component->GetGameObjectPtr()->GetObjectName()) + ":" +
                       mono_class_get_name(ScriptObjectGetClass(GetOrCreateManagedWrapper(object)));
            names += (names.empty() ? "" : " ") + name;
        }
        return names;
    }
};

TEST_F(BundleManagedLookup, LoadAllAssetsTakesObjectsAsThemselvesAndComponentsByType)
{
    Qorta::GameObject* hero = NewObject("Hero");
    AddScript(hero, "DerivedScript");
    Qorta::GameObject* prop = NewObject("Prop");
    AddScript(prop, "BaseScript");
    Qorta::GameObject* plain = NewObject("Plain");

    AssetBundle* bundle =
        static_cast<AssetBundle*>(Object::CreateByClassID(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
    bundle->m_Container.insert({"assets/hero.object", AssetInfo{0, 0, PPtr<Object>(hero)}});
    bundle->m_Container.insert({"assets/prop.object", AssetInfo{0, 0, PPtr<Object>(prop)}});
    bundle->m_Container.insert({"assets/plain.object", AssetInfo{0, 0, PPtr<Object>(plain)}});
    // A component stored as an asset of its own.
    bundle->m_Container.insert({"assets/propscript", AssetInfo{0, 0, PPtr<Object>(prop->ComponentAtIndex(1))}});

    struct Case
    {
        const char* what;
        MonoObject* type;
        const char* all;
        const char* heroPath;
    };
    const Case cases[] = {
        {"Object: every asset as it is, no component besides", EngineTypeObject("Object"),
         "Hero Plain Prop Prop:BaseScript", "Hero"},
        {"GameObject: the game objects", EngineTypeObject("GameObject"), "Hero Plain Prop", "Hero"},
        {"a script base class: the scripts of both kinds", TypeObject("BaseScript"),
         "Hero:DerivedScript Prop:BaseScript Prop:BaseScript", "Hero:DerivedScript"},
        {"a derived script class skips its base", TypeObject("DerivedScript"), "Hero:DerivedScript",
         "Hero:DerivedScript"},
        {"an engine component type: every game object's", EngineTypeObject("Transform"),
         "Hero:Transform Plain:Transform Prop:Transform", "Hero:Transform"},
        {"Component: a stored component as itself, the game objects' first", EngineTypeObject("Component"),
         "Hero:Transform Plain:Transform Prop:Transform Prop:BaseScript", "Hero:Transform"},
        {"no type: nothing", nullptr, "", "null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Object*> all;
        LoadAllAssetsOfManagedType(*bundle, c.type, all);
        EXPECT_EQ(c.all, Names(all));
        EXPECT_EQ(c.heroPath, Names({LoadAssetOfManagedType(*bundle, "Assets/Hero.object", c.type)}));
    }
    EXPECT_EQ(nullptr, LoadAssetOfManagedType(*bundle, "assets/missing", TypeObject("BaseScript")));
    // Lookups raise nothing: a null type is not passed on to the component search.
    EXPECT_TRUE(LogEntries().empty());
    DestroyObjectNoChecks(bundle);
}
} // namespace
