// The frame's end sends each particle system's collision messages: the
// events of the frame become readable and both game objects of every owner
// hear "OnParticleCollision" with the other as argument; receivers that end
// the frame again, or destroy the system or an owner, are refused or survived.
#include "runtime/core/log/Log.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
// "<receiver's game object> <- <argument's game object>" for each message heard.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}
// Run by each listener after it notes a message.
std::function<void(TestListener&)>& OnHeard()
{
    static std::function<void(TestListener&)> action;
    return action;
}
std::vector<std::string>& Errors()
{
    static std::vector<std::string> errors;
    return errors;
}
void RecordErrors(int logType, const char* format, va_list arguments)
{
    if (logType != kLogTypeError)
        return;
    char text[512];
    vsnprintf(text, sizeof(text), format, arguments);
    Errors().push_back(text);
}
} // namespace

class ParticleCollisionMessageTest : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kClassParticleSystem; }),
                       standIns.end());
        RegisterClass_ParticleSystem();
    }
    void RegisterMoreHandlers() override
    {
        RegisterMessageHandler(
            kClassTestListener, kOnParticleCollision,
            [](Object* receiver, int, MessageData& data) {
                auto* listener = static_cast<TestListener*>(receiver);
                Object* argument = data.GetObject();
                Heard().push_back(std::string(listener->GetGameObject().GetObjectName()) + " <- " +
                                  (argument != nullptr ? argument->GetObjectName() : "(none)"));
                if (OnHeard())
                    OnHeard()(*listener);
            },
            kClassGameObject);
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        Heard().clear();
        Errors().clear();
        OnHeard() = nullptr;
        AddLogListener(RecordErrors);
    }
    void TearDown() override
    {
        RemoveLogListener(RecordErrors);
        OnHeard() = nullptr;
        ParticleSystem::WaitForUpdateJobs();
        SceneTest::TearDown();
    }
    // A playing system on "spray" with collision messages on, and a listener.
    ParticleSystem* NewSpray()
    {
        Qorta::GameObject* spray = NewObject("spray");
        Add<TestListener>(spray, kClassTestListener);
        ParticleSystem* system = Add<ParticleSystem>(spray, kClassParticleSystem);
        system->GetSimulation().collision.collisionMessages = true;
        system->Play();
        return system;
    }
    // A collider stand-in (a listener) on a new game object: the events' owner.
    int NewOwner(const char* name) { return Add<TestListener>(NewObject(name), kClassTestListener)->GetInstanceID(); }
    static void Strike(ParticleSystem& system, int owner)
    {
        system.GetSimulation().buffer.collisionEvents.Add(
            CollisionEventStore::MakeEvent(Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), owner, owner));
    }
};

// The frame's events, sorted by owner, become readable at its end and send
// one pair a run of one owner, spray first; an owner gone sends nothing. The
// next frame's end hears only that frame's events.
TEST_F(ParticleCollisionMessageTest, EachOwnerOfTheFramesEventsHearsOnePairWithTheOtherSide)
{
    ParticleSystem* system = NewSpray();
    const int wall = NewOwner("wall"), rock = NewOwner("rock"), gone = NewOwner("gone");
    for (int owner : {wall, wall, rock, gone, wall})
        Strike(*system, owner);
    system->GetSimulation().buffer.collisionEvents.SortCurrent();
    DestroyObjectWithChecks(Object::InstanceIDToObjectNoLock(gone), 0);
    ParticleSystem::FinishUpdateAll();
    const std::vector<std::string> pairs = wall < rock
        ? std::vector<std::string>{"spray <- wall", "wall <- spray", "spray <- rock", "rock <- spray"}
        : std::vector<std::string>{"spray <- rock", "rock <- spray", "spray <- wall", "wall <- spray"};
    EXPECT_EQ(Heard(), pairs);
    EXPECT_EQ(system->GetSimulation().buffer.collisionEvents.ReadableCount(), 5u);
    Heard().clear();
    ParticleSystem::FinishUpdateAll();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(system->GetSimulation().buffer.collisionEvents.ReadableCount(), 0u);
}

// Without collision messages the events stay where the module put them and
// nothing is sent.
TEST_F(ParticleCollisionMessageTest, NoMessagesWithoutTheFlag)
{
    ParticleSystem* system = NewSpray();
    Strike(*system, NewOwner("wall"));
    system->GetSimulation().collision.collisionMessages = false;
    ParticleSystem::FinishUpdateAll();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(system->GetSimulation().buffer.collisionEvents.ReadableCount(), 0u);
}

// Receivers that destroy the system's game object, or the next owner, at
// once: what is gone hears nothing more and is never reached through a
// freed object; a receiver that ends the particle frame again is refused.
TEST_F(ParticleCollisionMessageTest, DestroyingAndReenteringReceiversAreSurvived)
{
    const struct
    {
        const char* name;
        const char* victim; // destroyed by the first receiver that hears a message
        std::vector<std::string> heard;
    } cases[] = {
        {"the spray destroys itself", "spray", {"spray <- first"}},
        {"the first owner destroys the spray", "spray-by-owner", {"spray <- first", "first <- spray"}},
        {"the spray destroys the second owner", "second", {"spray <- first", "first <- spray"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Heard().clear();
        ParticleSystem* system = NewSpray();
        const int sprayID = system->GetGameObject().GetInstanceID();
        const int first = NewOwner("first"), second = NewOwner("second");
        for (int owner : {first, first, second})
            Strike(*system, owner);
        const int secondObject = static_cast<Qorta::Component*>(Object::InstanceIDToObjectNoLock(second))->GetGameObject().GetInstanceID();
        const std::string victim = c.victim;
        bool done = false;
        OnHeard() = [&](TestListener& listener) {
            const std::string name = listener.GetGameObject().GetObjectName();
            if (done || (victim == "spray-by-owner" && name != "first"))
                return;
            done = true;
            DestroyObjectWithChecks(Object::InstanceIDToObjectNoLock(victim == "second" ? secondObject : sprayID), 0);
        };
        ParticleSystem::FinishUpdateAll();
        OnHeard() = nullptr;
        EXPECT_EQ(Heard(), c.heard);
    }

    // Ending the frame again from a message is refused with an error and
    // sends nothing twice.
    Heard().clear();
    ParticleSystem* system = NewSpray();
    Strike(*system, NewOwner("wall"));
    OnHeard() = [](TestListener&) { ParticleSystem::FinishUpdateAll(); };
    ParticleSystem::FinishUpdateAll();
    OnHeard() = nullptr;
    EXPECT_EQ(Heard(), (std::vector<std::string>{"spray <- wall", "wall <- spray"}));
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_NE(Errors()[0].find("refused"), std::string::npos) << Errors()[0];
}

// Each system's turn comes with its own check: one whose game object a
// receiver of an earlier system deactivated, or whose collision messages it
// turned off, sends nothing that frame and keeps its events unread.
TEST_F(ParticleCollisionMessageTest, ASystemSwitchedOffByAnEarlierReceiverSendsNothing)
{
    for (const bool deactivate : {true, false})
    {
        SCOPED_TRACE(deactivate ? "game object deactivated" : "collision messages off");
        Heard().clear();
        ParticleSystem* first = NewSpray();
        ParticleSystem* second = NewSpray();
        second->GetGameObject().SetObjectName("later spray");
        Strike(*first, NewOwner("wall"));
        Strike(*second, NewOwner("rock"));
        OnHeard() = [&](TestListener&) {
            if (deactivate)
                second->GetGameObject().SetActive(false);
            else
                second->GetSimulation().collision.collisionMessages = false;
        };
        ParticleSystem::FinishUpdateAll();
        OnHeard() = nullptr;
        EXPECT_EQ(Heard(), (std::vector<std::string>{"spray <- wall", "wall <- spray"}));
        EXPECT_EQ(second->GetSimulation().buffer.collisionEvents.ReadableCount(), 0u);
        DestroyObjectWithChecks(&first->GetGameObject(), 0);
        DestroyObjectWithChecks(&second->GetGameObject(), 0);
    }
}
