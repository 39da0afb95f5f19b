// Calls into the native-imports fixture assembly, which declares internal
// calls and "__Internal" imports that the tests register or leave out.
#pragma once

#include <string>

const std::string& NativeImportsFixturePath();

struct FixtureCallResult
{
    int value = 0;
    std::string exception; // the managed exception's class name, empty when none
};

// Runs the static method (one int argument, or none when the method takes
// none) of a class of the fixture, "NativeImports" or "NativeImports/Nested".
FixtureCallResult CallNativeImportsFixture(const char* className, const char* methodName, int argument);
