// The helper process that answers .NET type questions for the program. It
// hosts the Mono runtime, which installs its own signal handlers and may
// crash on a hostile assembly: kept out of the program's process, neither
// can take the editor down or displace its crash handler. The runtime's
// library is opened with dlopen, so the helper tells the program "none"
// on a machine without Mono. Assemblies given by path are read into memory
// and loaded for reflection only, so none of their code can run; types and
// members are read through the runtime's reflection of their metadata.
//
// Protocol, one request line on stdin and its answer on stdout, fields
// split by tabs: first "ready" or "none\t<reason>"; then
//   file\t<path>           -> ok | no   (an assembly file, for reflection only)
//   load\t<display name>   -> ok | no   (an assembly of the class library)
//   has\t<full type name>  -> ok | no
//   members\t<full type name>\t<binding flags>
//       -> m\t<member type>\t<attributes>\t<text>\t<count>{\t<type>\t<name>}
//          per member, base\t<full name> when there is a base type, then end
// Texts never hold a tab or line break (they become blanks).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct MonoDomain;
struct MonoImage;
struct MonoAssembly;
struct MonoClass;
struct MonoType;
struct MonoMethod;
struct MonoObject;
struct MonoString;
struct MonoArray;

// The runtime's C functions this helper calls, looked up by name.
struct MonoApi {
    MonoDomain* (*jit_init_version)(const char*, const char*);
    MonoImage* (*get_corlib)();
    MonoType* (*class_get_type)(MonoClass*);
    MonoClass* (*class_from_name)(MonoImage*, const char*, const char*);
    MonoMethod* (*class_get_method_from_name)(MonoClass*, const char*, int);
    MonoObject* (*type_get_object)(MonoDomain*, MonoType*);
    MonoMethod* (*object_get_virtual_method)(MonoObject*, MonoMethod*);
    MonoObject* (*runtime_invoke)(MonoMethod*, void*, void**, MonoObject**);
    void* (*object_unbox)(MonoObject*);
    char* (*string_to_utf8)(MonoString*);
    void (*free)(void*);
    uintptr_t (*array_length)(MonoArray*);
    char* (*array_addr_with_size)(MonoArray*, int, uintptr_t);
    MonoImage* (*image_open_from_data_with_name)(char*, uint32_t, int, int*, int, const char*);
    MonoAssembly* (*assembly_load_from_full)(MonoImage*, const char*, int*, int);
    MonoImage* (*assembly_get_image)(MonoAssembly*);
    MonoAssembly* (*assembly_load_with_partial_name)(const char*, int*);
};

template <class Function> bool Bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

bool BindAll(void* library, MonoApi& api)
{
    return Bind(library, "mono_jit_init_version", api.jit_init_version)
        && Bind(library, "mono_get_corlib", api.get_corlib)
        && Bind(library, "mono_class_get_type", api.class_get_type)
        && Bind(library, "mono_class_from_name", api.class_from_name)
        && Bind(library, "mono_class_get_method_from_name", api.class_get_method_from_name)
        && Bind(library, "mono_type_get_object", api.type_get_object)
        && Bind(library, "mono_object_get_virtual_method", api.object_get_virtual_method)
        && Bind(library, "mono_runtime_invoke", api.runtime_invoke)
        && Bind(library, "mono_object_unbox", api.object_unbox)
        && Bind(library, "mono_string_to_utf8", api.string_to_utf8) && Bind(library, "mono_free", api.free)
        && Bind(library, "mono_array_length", api.array_length)
        && Bind(library, "mono_array_addr_with_size", api.array_addr_with_size)
        && Bind(library, "mono_image_open_from_data_with_name", api.image_open_from_data_with_name)
        && Bind(library, "mono_assembly_load_from_full", api.assembly_load_from_full)
        && Bind(library, "mono_assembly_get_image", api.assembly_get_image)
        && Bind(library, "mono_assembly_load_with_partial_name", api.assembly_load_with_partial_name);
}

// Assemblies larger than this are refused (the program checks first too).
constexpr std::size_t MaxAssemblyBytes = 256u << 20;

uint32_t ReadLittle(const std::vector<char>& bytes, std::size_t at, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    return value;
}

// Whether the bytes hold a whole PE image: its headers and every section's
// data lie inside the file. The runtime reads a cut-off image lazily and
// would meet its end only when a member is read.
bool IsWholeImage(const std::vector<char>& bytes)
{
    const std::size_t size = bytes.size();
    if (size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
        return false;
    const uint64_t header = ReadLittle(bytes, 0x3C, 4);
    if (header + 24 > size || std::memcmp(&bytes[header], "PE\0\0", 4) != 0)
        return false;
    const uint64_t sections = ReadLittle(bytes, std::size_t(header) + 6, 2);
    const uint64_t table = header + 24 + ReadLittle(bytes, std::size_t(header) + 20, 2);
    if (table + sections * 40 > size)
        return false;
    for (uint64_t i = 0; i < sections; ++i) {
        const std::size_t row = std::size_t(table + i * 40);
        if (uint64_t(ReadLittle(bytes, row + 20, 4)) + ReadLittle(bytes, row + 16, 4) > size)
            return false;
    }
    return true;
}

std::string Clean(std::string text)
{
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

class Host {
public:
    Host(MonoApi& api, MonoDomain* domain)
        : m_api(api)
        , m_domain(domain)
    {
        MonoImage* corlib = api.get_corlib();
        m_objectToString = Method(corlib, "System", "Object", "ToString", 0);
        m_typeGetMembers = Method(corlib, "System", "Type", "GetMembers", 1);
        m_typeBaseType = Method(corlib, "System", "Type", "get_BaseType", 0);
        m_typeFullName = Method(corlib, "System", "Type", "get_FullName", 0);
        m_memberType = Method(corlib, "System.Reflection", "MemberInfo", "get_MemberType", 0);
        m_fieldAttributes = Method(corlib, "System.Reflection", "FieldInfo", "get_Attributes", 0);
        m_methodAttributes = Method(corlib, "System.Reflection", "MethodBase", "get_Attributes", 0);
        m_parameters = Method(corlib, "System.Reflection", "MethodBase", "GetParameters", 0);
        m_parameterType = Method(corlib, "System.Reflection", "ParameterInfo", "get_ParameterType", 0);
        m_parameterName = Method(corlib, "System.Reflection", "ParameterInfo", "get_Name", 0);
        m_images.push_back(corlib);
    }

    bool Ready() const
    {
        return m_objectToString && m_typeGetMembers && m_typeBaseType && m_typeFullName && m_memberType
            && m_fieldAttributes && m_methodAttributes && m_parameters && m_parameterType && m_parameterName;
    }

    bool Load(const std::string& name, bool isFile)
    {
        if (m_loaded.count(name))
            return true;
        MonoImage* image = nullptr;
        int status = 0;
        if (isFile) {
            std::ifstream file(name, std::ios::binary);
            std::vector<char> bytes;
            bytes.reserve(1 << 20);
            char chunk[65536];
            while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
                bytes.insert(bytes.end(), chunk, chunk + file.gcount());
                if (bytes.size() > MaxAssemblyBytes)
                    return false;
            }
            if (!IsWholeImage(bytes))
                return false;
            MonoImage* data = m_api.image_open_from_data_with_name(
                bytes.data(), uint32_t(bytes.size()), 1, &status, 1, name.c_str());
            if (!data || status != 0)
                return false;
            MonoAssembly* assembly = m_api.assembly_load_from_full(data, name.c_str(), &status, 1);
            image = assembly && status == 0 ? m_api.assembly_get_image(assembly) : nullptr;
        } else {
            MonoAssembly* assembly = m_api.assembly_load_with_partial_name(name.c_str(), &status);
            image = assembly ? m_api.assembly_get_image(assembly) : nullptr;
        }
        if (!image)
            return false;
        m_images.push_back(image);
        m_loaded.insert(name);
        return true;
    }

    bool Has(const std::string& name) { return Find(name) != nullptr; }

    void Members(const std::string& name, int flags, std::string& out)
    {
        MonoClass* found = Find(name);
        if (!found)
            return;
        MonoObject* type = m_api.type_get_object(m_domain, m_api.class_get_type(found));
        if (!type)
            return;
        void* arguments[] = { &flags };
        auto* members = reinterpret_cast<MonoArray*>(Invoke(m_typeGetMembers, type, arguments));
        if (!members)
            return;
        const uintptr_t count = m_api.array_length(members);
        for (uintptr_t i = 0; i < count; ++i) {
            auto* member
                = *reinterpret_cast<MonoObject**>(m_api.array_addr_with_size(members, sizeof(void*), i));
            if (member)
                Member(member, out);
        }
        if (MonoObject* base = Invoke(m_typeBaseType, type))
            out += "base\t" + Clean(Text(Invoke(m_typeFullName, base))) + "\n";
    }

private:
    MonoMethod* Method(
        MonoImage* image, const char* space, const char* className, const char* name, int count)
    {
        MonoClass* owner = m_api.class_from_name(image, space, className);
        return owner ? m_api.class_get_method_from_name(owner, name, count) : nullptr;
    }

    // Calls `method` on `object` as a virtual call; null when it threw.
    MonoObject* Invoke(MonoMethod* method, MonoObject* object, void** arguments = nullptr)
    {
        MonoMethod* actual = m_api.object_get_virtual_method(object, method);
        if (!actual)
            return nullptr;
        MonoObject* exception = nullptr;
        MonoObject* result = m_api.runtime_invoke(actual, object, arguments, &exception);
        return exception ? nullptr : result;
    }

    std::string Text(MonoObject* string)
    {
        if (!string)
            return {};
        char* utf8 = m_api.string_to_utf8(reinterpret_cast<MonoString*>(string));
        std::string text = utf8 ? utf8 : "";
        m_api.free(utf8);
        return text;
    }

    int Integer(MonoObject* boxed) { return boxed ? *static_cast<int*>(m_api.object_unbox(boxed)) : -1; }

    void Member(MonoObject* member, std::string& out)
    {
        const int memberType = Integer(Invoke(m_memberType, member));
        int attributes = 0;
        if (memberType == 4)
            attributes = Integer(Invoke(m_fieldAttributes, member));
        else if (memberType == 1 || memberType == 8)
            attributes = Integer(Invoke(m_methodAttributes, member));
        std::string line = "m\t" + std::to_string(memberType) + "\t" + std::to_string(attributes) + "\t"
            + Clean(Text(Invoke(m_objectToString, member)));
        if (memberType == 1 || memberType == 8) {
            auto* parameters = reinterpret_cast<MonoArray*>(Invoke(m_parameters, member));
            const uintptr_t count = parameters ? m_api.array_length(parameters) : 0;
            line += "\t" + std::to_string(count);
            for (uintptr_t i = 0; i < count; ++i) {
                auto* parameter = *reinterpret_cast<MonoObject**>(
                    m_api.array_addr_with_size(parameters, sizeof(void*), i));
                MonoObject* type = parameter ? Invoke(m_parameterType, parameter) : nullptr;
                line += "\t" + Clean(type ? Text(Invoke(m_objectToString, type)) : std::string());
                line += "\t" + Clean(parameter ? Text(Invoke(m_parameterName, parameter)) : std::string());
            }
        } else {
            line += "\t0";
        }
        out += line + "\n";
    }

    // A type by its full name ("System.String", "Outer+Inner"), looked up
    // in the loaded images by name: only the types asked for are loaded,
    // where listing them all up front would load every class of the
    // library at the first question.
    MonoClass* Find(const std::string& fullName)
    {
        if (const auto known = m_found.find(fullName); known != m_found.end())
            return known->second;
        const std::size_t nested = fullName.find('+');
        const std::size_t dot = fullName.rfind('.', nested == std::string::npos ? nested : nested - 1);
        const std::string space = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
        // The runtime names a nested type after its outer one with a slash.
        std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
        for (char& c : name) {
            if (c == '+')
                c = '/';
        }
        MonoClass* found = nullptr;
        for (auto image = m_images.begin(); image != m_images.end() && !found; ++image)
            found = m_api.class_from_name(*image, space.c_str(), name.c_str());
        if (found)
            m_found.emplace(fullName, found);
        return found;
    }

    MonoApi& m_api;
    MonoDomain* m_domain;
    std::vector<MonoImage*> m_images; // the class library's, then those loaded, in order
    std::map<std::string, MonoClass*> m_found; // the types found so far, by full name
    std::set<std::string> m_loaded;
    MonoMethod* m_objectToString;
    MonoMethod* m_typeGetMembers;
    MonoMethod* m_typeBaseType;
    MonoMethod* m_typeFullName;
    MonoMethod* m_memberType;
    MonoMethod* m_fieldAttributes;
    MonoMethod* m_methodAttributes;
    MonoMethod* m_parameters;
    MonoMethod* m_parameterType;
    MonoMethod* m_parameterName;
};

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

} // namespace

int main()
{
    // The protocol keeps the original stdout; whatever the runtime prints
    // goes to stderr.
    FILE* protocol = fdopen(dup(STDOUT_FILENO), "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
    if (!protocol)
        return 1;
    const char* libraryName = std::getenv("TAVELIN_MONO_LIBRARY");
    void* library
        = dlopen(libraryName && *libraryName ? libraryName : "libmono-2.0.so.1", RTLD_NOW | RTLD_GLOBAL);
    MonoApi api {};
    if (!library || !BindAll(library, api)) {
        std::fprintf(
            protocol, "none\t%s\n", Clean(library ? "the Mono library lacks a function" : dlerror()).c_str());
        std::fflush(protocol);
        return 1;
    }
    MonoDomain* domain = api.jit_init_version("Brackwater.IDE.Info", "v4.0.30319");
    if (!domain) {
        std::fprintf(protocol, "none\tthe Mono runtime did not start\n");
        std::fflush(protocol);
        return 1;
    }
    Host host(api, domain);
    if (!host.Ready()) {
        std::fprintf(protocol, "none\tthe Mono class library lacks reflection\n");
        std::fflush(protocol);
        return 1;
    }
    std::fputs("ready\n", protocol);
    std::fflush(protocol);
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> fields = Fields(line);
        std::string answer;
        if ((fields[0] == "load" || fields[0] == "file") && fields.size() == 2)
            answer = host.Load(fields[1], fields[0] == "file") ? "ok\n" : "no\n";
        else if (fields[0] == "has" && fields.size() == 2)
            answer = host.Has(fields[1]) ? "ok\n" : "no\n";
        else if (fields[0] == "members" && fields.size() == 3) {
            host.Members(fields[1], std::atoi(fields[2].c_str()), answer);
            answer += "end\n";
        } else
            answer = "no\n";
        std::fputs(answer.c_str(), protocol);
        std::fflush(protocol);
    }
    return 0;
}
