// User authorization: what is granted at start, answers to a pending request,
// and the dialog game object that shows a request while one is pending.
#include "runtime/scene/authorization/UserAuthorization.h"
#include "runtime/scene/gameobject/ComponentScriptHooks.h"
#include "runtime/scene/object/AsyncOperation.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class AuthorizationPromptScript : public TestBehaviour
{
public:
    AuthorizationPromptScript(MemoryLabel label, int mode) : TestBehaviour(label, mode) {}
    int DynamicClassID() const override { return kClassMonoBehaviour; }
};

class TestOperation : public AsyncOperation
{
};

int gCompletions = 0;
int gPromptScript = 0; // its address stands for the managed class

class UserAuthorizationTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        RegisterClassCallbacks(kClassMonoBehaviour, [] {
            RegisterClassWithBase(kClassMonoBehaviour, kClassBehaviour, nullptr, "MonoBehaviour",
                                  sizeof(AuthorizationPromptScript), ProduceObject<AuthorizationPromptScript>, false);
        }, nullptr, nullptr, nullptr);
        RegisterAllClasses();
        m_Hooks.scriptClassForName = [](const char* name) {
            return std::string(name) == "UserAuthorizationDialog" ? reinterpret_cast<ScriptingClass*>(&gPromptScript)
                                                                  : nullptr;
        };
        SetComponentScriptHooks(&m_Hooks);
        UserAuthorizationFlags() = UserAuthorizationRecord();
        gCompletions = 0;
    }
    void TearDown() override
    {
        UserAuthorizationFlags().requested = 0;
        UpdateUserAuthorizationDialog();
        UserAuthorizationFlags() = UserAuthorizationRecord();
        SetComponentScriptHooks(nullptr);
        SceneTest::TearDown();
    }

    // A pending request for the bits whose operation tells its receiver.
    TestOperation* Request(int bits)
    {
        TestOperation* operation = new TestOperation;
        operation->AddReference(); // the test's own
        operation->Completion().Set([](Object*, void*) { ++gCompletions; }, nullptr, nullptr,
                                    NewObject("Receiver")->GetInstanceID());
        UserAuthorizationFlags().requested = bits;
        UserAuthorizationFlags().pendingOperation = operation;
        return operation;
    }

    ComponentScriptHooks m_Hooks{};
};
} // namespace

TEST_F(UserAuthorizationTest, BothAuthorizationsAreGrantedAtStart)
{
    const struct
    {
        int mode;
        bool granted;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {6, false}};
    for (const auto& c : cases)
        EXPECT_EQ(HasUserAuthorization(c.mode), c.granted) << c.mode;
    EXPECT_EQ(UserAuthorizationRequestMode(), 0);
}

TEST_F(UserAuthorizationTest, AnswersCompleteTheRequest)
{
    struct Case
    {
        const char* what;
        bool reply;
        bool grantsEight;
    };
    const Case cases[] = {{"no", false, false}, {"yes", true, true}};
    for (const Case& c : cases)
    {
        UserAuthorizationFlags() = UserAuthorizationRecord();
        gCompletions = 0;
        TestOperation* operation = Request(8);
        EXPECT_EQ(UserAuthorizationRequestMode(), 8) << c.what;
        ReplyToUserAuthorizationRequest(c.reply, false);
        EXPECT_EQ(gCompletions, 1) << c.what;
        EXPECT_EQ(operation->ReferenceCount(), 1) << c.what << ": the record's reference is dropped";
        EXPECT_EQ(UserAuthorizationFlags().pendingOperation, nullptr) << c.what;
        EXPECT_EQ(UserAuthorizationRequestMode(), 0) << c.what;
        EXPECT_EQ(HasUserAuthorization(8), c.grantsEight) << c.what;
        EXPECT_TRUE(HasUserAuthorization(3)) << c.what;
        operation->DropReference();
    }
    // An answer without a pending operation changes only the bits.
    UserAuthorizationFlags().requested = 16;
    ReplyToUserAuthorizationRequest(true, true);
    EXPECT_TRUE(HasUserAuthorization(16));
}

TEST_F(UserAuthorizationTest, TheDialogExistsOnlyWhileARequestIsPending)
{
    EXPECT_EQ(UpdateUserAuthorizationDialog(), nullptr);
    EXPECT_EQ(UserAuthorizationFlags().dialogInstanceID, 0) << "nothing is made without a request";

    UserAuthorizationFlags().requested = 2;
    Qorta::Component* prompt = UpdateUserAuthorizationDialog();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->DynamicClassID(), kClassMonoBehaviour);
    Qorta::GameObject* dialog = prompt->GetGameObjectPtr();
    EXPECT_EQ(dialog->GetInstanceID(), UserAuthorizationFlags().dialogInstanceID);
    EXPECT_EQ(dialog->GetHideFlags(), 1);
    EXPECT_NE(dialog->FindTransformComponent(), nullptr);
    const int dialogID = dialog->GetInstanceID();

    EXPECT_EQ(UpdateUserAuthorizationDialog(), prompt) << "made once";

    ReplyToUserAuthorizationRequest(true, false);
    EXPECT_EQ(UpdateUserAuthorizationDialog(), nullptr);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(dialogID), nullptr) << "destroyed once nothing is requested";

    UserAuthorizationFlags().requested = 1;
    Qorta::Component* again = UpdateUserAuthorizationDialog();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetGameObjectPtr()->GetInstanceID(), dialogID) << "a new request makes a new dialog";
}
