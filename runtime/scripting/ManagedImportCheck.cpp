// Reads the method, type, nesting, P/Invoke and module-reference tables of
// each assembly and matches them against the registrations.
#include "runtime/scripting/ManagedImportCheck.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/scripting/AssemblyDigest.h"
#include "runtime/scripting/InternalCallRegistry.h"
#include "runtime/scripting/PInvokeSymbols.h"

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/row-indexes.h>

#include <algorithm>
#include <map>
#include <set>

namespace
{
// Compares the internal-call methods and __Internal imports found in assembly images with lists of
// registered names. CheckManagedImports opens one image at a time, ReadNativeDeclarations copies
// the declarations out of its tables, and the image is closed before anything is compared. Names
// match as plain text, so a registration has to spell namespaces and nested types the way TypeName
// builds them. Registrations that no method uses can be told only after the last assembly, so that
// pass comes at the end.
const char kInternalLibrary[] = "__Internal";

struct InternalCallMethod
{
    std::string name; // as the runtime looks it up, without signature
};

struct InternalImport
{
    std::string symbol;
    // Empty when the import row's method index lies outside the method table; it serves the
    // problem text only.
    std::string method;
};

struct NativeDeclarations
{
    std::vector<InternalCallMethod> internalCalls;
    std::vector<InternalImport> imports;
};

std::string FileName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The runtime looks a signature-qualified name up first and the plain one
// second; a registration matches a method by its plain part.
std::string WithoutSignature(const std::string& name)
{
    // "A.B::C(int)" gives "A.B::C", so registrations of several overloads fall together into one
    // entry.
    size_t parenthesis = name.find('(');
    return parenthesis == std::string::npos ? name : name.substr(0, parenthesis);
}

// Borrows the image without owning it, so it must not be used after the image is closed. It checks
// no indices: callers do that before they pass a row on.
class AssemblyTables
{
public:
    explicit AssemblyTables(MonoImage* image) : m_Image(image) {}

    int Rows(int table) const { return mono_table_info_get_rows(mono_image_get_table_info(m_Image, table)); }

    // Rows are numbered from 1, as the metadata's indices are.
    uint32_t Column(int table, int row, int column) const
    {
        return mono_metadata_decode_row_col(mono_image_get_table_info(m_Image, table), row - 1, column);
    }

    std::string String(int table, int row, int column) const
    {
        // The heap pointer belongs to the image; the std::string copy is what lets the
        // declarations outlive it.
        return mono_metadata_string_heap(m_Image, Column(table, row, column));
    }

private:
    MonoImage* m_Image;
};

// The runtime's name of a type for internal calls: "Namespace.Name", and for
// a nested type its enclosing type's name, "/", then its own (a nested type
// has no namespace of its own).
std::string TypeName(const AssemblyTables& tables, const std::map<int, int>& enclosingOf, int typeRow)
{
    auto plainName = [&](int row) {
        std::string space = tables.String(MONO_TABLE_TYPEDEF, row, MONO_TYPEDEF_NAMESPACE);
        std::string name = tables.String(MONO_TABLE_TYPEDEF, row, MONO_TYPEDEF_NAME);
        return space.empty() ? name : space + "." + name;
    };
    auto enclosing = enclosingOf.find(typeRow);
    if (enclosing == enclosingOf.end())
        return plainName(typeRow);
    // Only one level is joined: for a type C nested in B, itself nested in A, the result is "B/C".
    return plainName(enclosing->second) + "/" + plainName(typeRow);
}

// False when an index points outside its table: the runtime asserts (ends
// the process) on such a row instead of failing the read.
bool ReadNativeDeclarations(MonoImage* image, NativeDeclarations& declarations)
{
    AssemblyTables tables(image);
    const int typeCount = tables.Rows(MONO_TABLE_TYPEDEF);
    const int methodCount = tables.Rows(MONO_TABLE_METHOD);

    // Filled before the method loop because TypeName needs it there. Enclosing rows are
    // range-checked here, since TypeName later reads them without a check.
    std::map<int, int> enclosingOf;
    for (int row = 1; row <= tables.Rows(MONO_TABLE_NESTEDCLASS); ++row)
    {
        const uint32_t enclosing = tables.Column(MONO_TABLE_NESTEDCLASS, row, MONO_NESTED_CLASS_ENCLOSING);
        if (enclosing < 1 || enclosing > (uint32_t)typeCount)
            return false;
        enclosingOf[(int)tables.Column(MONO_TABLE_NESTEDCLASS, row, MONO_NESTED_CLASS_NESTED)] = (int)enclosing;
    }

    // Each type owns the methods from its method-list index up to the next
    // type's; the last one owns the rest of the table.
    std::vector<std::string> methodNames(methodCount + 1);
    for (int type = 1; type <= typeCount; ++type)
    {
        // With method lists 1, 4, 4 and six methods, the first type owns 1 to 3, the second none
        // (first equals end), and the third 4 to 6, its end being 7.
        const uint32_t first = tables.Column(MONO_TABLE_TYPEDEF, type, MONO_TYPEDEF_METHOD_LIST);
        if (first < 1)
            return false;
        const uint32_t end = type < typeCount ? tables.Column(MONO_TABLE_TYPEDEF, type + 1, MONO_TYPEDEF_METHOD_LIST)
                                              : (uint32_t)methodCount + 1;
        if (first >= end)
            continue;
        const std::string typeName = TypeName(tables, enclosingOf, type);
        // The second bound keeps a next type's index that points past the table from leading to
        // reads beyond the last method.
        for (int method = (int)first; method < (int)end && method <= methodCount; ++method)
        {
            // Stored under the 1-based row for every method, not just internal calls, because the
            // import loop below looks names up by row.
            methodNames[method] = typeName + "::" + tables.String(MONO_TABLE_METHOD, method, MONO_METHOD_NAME);
            if (tables.Column(MONO_TABLE_METHOD, method, MONO_METHOD_IMPLFLAGS) & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL)
                declarations.internalCalls.push_back({methodNames[method]});
        }
    }

    for (int row = 1; row <= tables.Rows(MONO_TABLE_IMPLMAP); ++row)
    {
        // The member is a coded index: the low bit tells field from method, the rest is the row. A
        // value of 13 is a method (13 & 1 = 1) in row 6 (13 >> 1).
        const uint32_t member = tables.Column(MONO_TABLE_IMPLMAP, row, MONO_IMPLMAP_MEMBER);
        if ((member & MONO_MEMBERFORWD_MASK) != MONO_MEMBERFORWD_METHODDEF)
            continue;
        const int scope = (int)tables.Column(MONO_TABLE_IMPLMAP, row, MONO_IMPLMAP_SCOPE);
        // The range test must come first, as the name read would use the scope as a row. Imports
        // with a scope out of range are skipped and do not fail the assembly.
        if (scope < 1 || scope > tables.Rows(MONO_TABLE_MODULEREF) ||
            tables.String(MONO_TABLE_MODULEREF, scope, MONO_MODULEREF_NAME) != kInternalLibrary)
            continue;
        const int method = (int)(member >> MONO_MEMBERFORWD_BITS);
        declarations.imports.push_back({tables.String(MONO_TABLE_IMPLMAP, row, MONO_IMPLMAP_NAME),
                                        method >= 1 && method <= methodCount ? methodNames[method] : std::string()});
    }
    return true;
}
} // namespace

NativeRegistrations CurrentNativeRegistrations()
{
    // Both lists have the same type, so the order must follow the struct's fields; swapped, they
    // would still compile.
    return {RegisteredInternalCallNames(), RegisteredPInvokeSymbolNames()};
}

std::vector<std::string> AssembliesInFolder(const std::string& folder)
{
    EnginePathSet entries;
    std::vector<std::string> assemblies;
    // A folder that cannot be listed gives the same empty result as one without assemblies.
    if (!ListDirectoryEntries(folder, entries))
        return assemblies;
    // sizeof counts the terminating zero, hence the minus one. The size test below is strict, so a
    // file named only by the suffix is left out, and it keeps the subtraction from wrapping on
    // short names.
    const size_t suffixLength = sizeof(kAssemblySuffix) - 1;
    for (const EngineString& entry : entries)
        if (entry.size() > suffixLength && entry.compare(entry.size() - suffixLength, suffixLength, kAssemblySuffix) == 0)
            assemblies.emplace_back(entry.c_str());
    std::sort(assemblies.begin(), assemblies.end());
    return assemblies;
}

std::vector<std::string> CheckManagedImports(const std::vector<std::string>& assemblyPaths,
                                             const NativeRegistrations& registrations)
{
    std::set<std::string> registeredCalls;
    for (const std::string& name : registrations.internalCalls)
        registeredCalls.insert(WithoutSignature(name));
    const std::set<std::string> registeredSymbols(registrations.pinvokeSymbols.begin(), registrations.pinvokeSymbols.end());

    std::vector<std::string> problems;
    std::set<std::string> declaredCalls;
    for (const std::string& path : assemblyPaths)
    {
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoImage* image = mono_image_open_full(path.c_str(), &status, 1);
        NativeDeclarations declarations;
        // A null image counts as unread, and an image that opened is closed whether or not its
        // tables could be read.
        const bool read = image != nullptr && ReadNativeDeclarations(image, declarations);
        if (image != nullptr)
            mono_image_close(image);
        if (!read)
        {
            // What was collected before the failure is dropped, so registrations matching this
            // assembly's methods may also be listed at the end as having no method.
            problems.push_back("assembly that cannot be read: " + path);
            continue;
        }

        const std::string assembly = FileName(path);
        for (const InternalCallMethod& call : declarations.internalCalls)
        {
            declaredCalls.insert(call.name);
            // Checked per method row, so two unregistered overloads of one name give two lines.
            if (registeredCalls.count(call.name) == 0)
                problems.push_back("internal call without a registered function: " + call.name + " (" + assembly + ")");
        }
        for (const InternalImport& import : declarations.imports)
            if (registeredSymbols.count(import.symbol) == 0)
                problems.push_back("__Internal import without a registered symbol: " + import.symbol + " (" + import.method +
                                   ", " + assembly + ")");
    }

    // Reports the name as registered, signature included, although only the plain part is
    // compared.
    for (const std::string& name : registrations.internalCalls)
        if (declaredCalls.count(WithoutSignature(name)) == 0)
            problems.push_back("registered internal call without a method: " + name);
    return problems;
}
