// The connection delegate's parts that need no server: credentials taken out
// of URLs, and the classes chosen by name with their assertions.
#include "Classes/Qorta/WWWConnection.h"
#include "platform/ios/DeviceAssert.h"

#include <gtest/gtest.h>

#include <string>
#include <strings.h>
#include <vector>

TEST(WWWConnectionTest, ExtractsUserAndPasswordFromUrls)
{
    struct Case
    {
        const char* url;
        const char* user;
        const char* password;
        const char* stripped;
    } cases[] = {
        {"http://u:p@host:8080/a/b?q=1&r=2#frag", "u", "p", "http://host:8080/a/b?q=1&r=2#frag"},
        {"https://user@host/", "user", "", "https://host/"},
        {"http://us%40er:p%3As%25s@127.0.0.1:81/x", "us@er", "p:s%s", "http://127.0.0.1:81/x"},
        {"http://a:b:c@host", "a", "b:c", "http://host"},
        {"http://a:b@c@host/p", "a", "b@c", "http://host/p"},
        {"http://:@host/", "", "", "http://host/"},
        {"http://host/path@not-user-info", "", "", "http://host/path@not-user-info"},
        {"http://host/?to=x@y#z@w", "", "", "http://host/?to=x@y#z@w"},
        {"http://u:%zz@[::1]:8/", "u", "%zz", "http://[::1]:8/"},
        {"file:///tmp/a@b", "", "", "file:///tmp/a@b"},
        {"not a url", "", "", "not a url"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        UrlUserPass parts = extractUserPassFromUrl(c.url);
        EXPECT_EQ(parts.user, c.user);
        EXPECT_EQ(parts.password, c.password);
        EXPECT_EQ(parts.url, c.stripped);

        std::unique_ptr<QortaWWWConnectionDelegate> delegate(
            QortaWWWConnectionDelegate::NewDelegateWithCStringURL(c.url, nullptr));
        EXPECT_EQ(delegate->url, c.stripped);
        EXPECT_EQ(delegate->user, c.user);
        EXPECT_EQ(delegate->password, c.password);
        EXPECT_EQ(delegate->status, 200);
        EXPECT_EQ(delegate->retryCount, 0);
    }
}

namespace
{
struct Assertion
{
    std::string file;
    int line;
    std::string message;
};

class OwnDelegate : public QortaWWWConnectionDelegate
{
};

class OwnProvider : public QortaWWWObject, public QortaWWWRequestProvider
{
public:
    DeviceURLRequest AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                               const WWWHeaderFields&) override
    {
        DeviceURLRequest request;
        request.method = method + "-own";
        request.url = url;
        return request;
    }
};

class ChosenClassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QortaWWWRegisterClass("OwnDelegate", [] { return static_cast<QortaWWWObject*>(new OwnDelegate); });
        QortaWWWRegisterClass("OwnProvider", [] { return static_cast<QortaWWWObject*>(new OwnProvider); });
        QortaWWWRegisterClass("NoFactory", nullptr);
        QortaWWWRegisterClass("MakesNothing", [] { return static_cast<QortaWWWObject*>(nullptr); });
        m_Previous = SetDeviceAssertionHandler([this](const char* file, int line, const std::string& message) {
            m_Assertions.push_back({file, line, message});
        });
        QortaWWWConnectionDelegate::ForgetRequestProvider();
    }
    void TearDown() override
    {
        SetDeviceAssertionHandler(m_Previous);
        g_QortaWWWDelegateClassName = "QortaWWWConnectionDelegate";
        g_QortaWWWRequestProviderClassName = "QortaWWWRequestDefaultProvider";
        QortaWWWConnectionDelegate::ForgetRequestProvider();
    }

    std::vector<Assertion> m_Assertions;
    DeviceAssertionHandler m_Previous;
};
} // namespace

TEST_F(ChosenClassTest, DelegateClassMustBeADelegate)
{
    struct Case
    {
        const char* name;
        bool asserts;
        bool own;
    } cases[] = {
        {"QortaWWWConnectionDelegate", false, false},
        {"OwnDelegate", false, true},
        {"QortaWWWConnectionSelfSignedCertDelegate", false, false},
        {"QortaWWWRequestDefaultProvider", true, false}, // a class, but no delegate
        {"NoSuchClass", true, false},
        {"", true, false},
        {"NoFactory", true, false},
        {"MakesNothing", true, false},
        {"qortawwwconnectiondelegate", true, false}, // names are exact
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Assertions.clear();
        g_QortaWWWDelegateClassName = c.name;
        std::unique_ptr<QortaWWWConnectionDelegate> delegate(
            QortaWWWConnectionDelegate::NewDelegateWithURL("http://u:p@host/x", nullptr));
        ASSERT_NE(delegate, nullptr);
        EXPECT_EQ(delegate->url, "http://host/x");
        EXPECT_EQ(dynamic_cast<OwnDelegate*>(delegate.get()) != nullptr, c.own);
        if (c.asserts)
        {
            ASSERT_EQ(m_Assertions.size(), 1u);
            EXPECT_EQ(m_Assertions[0].file, "Classes/Qorta/WWWConnection");
            EXPECT_EQ(m_Assertions[0].line, 85);
            EXPECT_EQ(m_Assertions[0].message, "You MUST subclass QortaWWWConnectionDelegate");
        }
        else
            EXPECT_TRUE(m_Assertions.empty());
    }
}

TEST_F(ChosenClassTest, ProviderClassMustImplementTheProviderAndIsKept)
{
    struct Case
    {
        const char* name;
        bool asserts;
        const char* method;
    } cases[] = {
        {"QortaWWWRequestDefaultProvider", false, "POST"},
        {"OwnProvider", false, "POST-own"},
        {"QortaWWWConnectionDelegate", true, "POST"}, // a class, but no provider
        {"NoSuchClass", true, "POST"},
    };
    const WWWHeaderFields headers{{"X-One", "1"}, {"content-type", "a"}, {"Content-Type", "b"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Assertions.clear();
        QortaWWWConnectionDelegate::ForgetRequestProvider();
        g_QortaWWWRequestProviderClassName = c.name;
        DeviceURLRequest request =
            QortaWWWConnectionDelegate::NewRequestForHTTPMethod("POST", "http://host/x", headers);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.url, "http://host/x");
        if (std::string(c.method) == "POST")
        {
            // Every field set, a repeated name (any spelling) replacing the earlier value.
            ASSERT_EQ(request.headerFields.size(), 2u);
            EXPECT_EQ(request.headerFields[0], (std::pair<std::string, std::string>("X-One", "1")));
            EXPECT_EQ(strcasecmp(request.headerFields[1].first.c_str(), "Content-Type"), 0);
            EXPECT_EQ(request.headerFields[1].second, "b");
            EXPECT_TRUE(request.body.empty());
        }
        if (c.asserts)
        {
            ASSERT_EQ(m_Assertions.size(), 1u);
            EXPECT_EQ(m_Assertions[0].file, "Classes/Qorta/WWWConnection");
            EXPECT_EQ(m_Assertions[0].line, 101);
            EXPECT_EQ(m_Assertions[0].message, "You MUST implement QortaWWWRequestProvider protocol");
        }
        else
            EXPECT_TRUE(m_Assertions.empty());

        // Looked up once: a later name change leaves the provider in use.
        g_QortaWWWRequestProviderClassName = "NoSuchClassEither";
        m_Assertions.clear();
        EXPECT_EQ(QortaWWWConnectionDelegate::NewRequestForHTTPMethod("POST", "http://host/y", {}).method, c.method);
        EXPECT_TRUE(m_Assertions.empty());
    }
}
