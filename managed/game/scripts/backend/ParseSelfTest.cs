// Exercises the whole back-end client at start-up: a user, a log-in, an
// object created, changed and pointed at the user, the pointer followed and
// a query of the objects that point at the user. The user and password are
// settings of the scene, never built in.
using System.Collections;
using QortaEngine;

public class ParseSelfTest : MonoBehaviour
{
    const string kUserNameField = "username";
    const string kPasswordField = "password";
    const string kTestClass = "/classes/SelfTest";
    const string kOwnerField = "user";

    public string userName = "";
    public string password = "";
    public bool finished;
    public int referencingCount = -1;

    void Start() { RunCoroutine(Run()); }

    static IEnumerator Wait(ParseInstance instance)
    {
        while (!instance.done)
            yield return null;
    }

    IEnumerator Run()
    {
        ParseInstance user = ParseClassRef.Users.CreateObject();
        user.Set(kUserNameField, userName);
        user.Set(kPasswordField, password);
        user.Create();
        yield return RunCoroutine(Wait(user));
        if (user.error != null)
            Debug.LogMessage("ParseSelfTest: creating the user ended with status " + user.status);

        ParseInstance loggedIn = ParseClassRef.LogIn(userName, password);
        yield return RunCoroutine(Wait(loggedIn));
        if (loggedIn.error != null)
            Debug.LogMessage("ParseSelfTest: the test user could not log in.");

        ParseClassRef testClass = new ParseClassRef(kTestClass);
        ParseInstance item = testClass.CreateObject();
        item.Set("string", "Hello, world!");
        item.Set("text", "From the self-test run.");
        item.Set("year", 1979);
        item.Create();
        yield return RunCoroutine(Wait(item));
        Debug.LogMessage("ParseSelfTest: created " + item.data["createdAt"] + ": " + item.Get<string>("string") + ", " + item.Get<string>("text"));
        item.Set("string", "Changed!");
        item.Save();
        yield return RunCoroutine(Wait(item));

        item.Set(kOwnerField, loggedIn);
        item.Save();
        yield return RunCoroutine(Wait(item));

        ParseInstance owner = item.GetPointer(kOwnerField);
        if (owner != null)
        {
            yield return RunCoroutine(Wait(owner));
            Debug.LogMessage("ParseSelfTest: the pointed user is " + owner.Get<string>(kUserNameField));
        }
        ParseQueryResult referencing = loggedIn.QueryReferencing(testClass, kOwnerField);
        while (!referencing.done)
            yield return null;
        referencingCount = referencing.results.Length;
        Debug.LogMessage("ParseSelfTest: " + referencingCount + " objects point at the user");
        finished = true;
    }
}
