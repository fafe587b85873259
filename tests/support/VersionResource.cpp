/*
 * Builds a Windows version resource in memory from a list of string tables and writes it into a
 * module file. BuildResource assembles a tree of Node values: a root holding a VS_FIXEDFILEINFO, a
 * StringFileInfo branch with one child per table, and a VarFileInfo/Translation branch listing
 * each table's language and code page pair. Serialize then flattens the tree depth first. Each
 * node's length header is written last, once its children are in place. WriteVersionResource
 * stores the bytes as the language-neutral RT_VERSION resource, and CopyBlankModule supplies a
 * module copy for it to write into.
 */
#include "tests/support/VersionResource.h"

#include <cstdio>
#include <cstring>

#include "tests/support/TestSupport.h"

namespace version_test {
namespace {

// One node of a version resource: key, value and children, each aligned to four
// bytes.
struct Node {
    // Serialized as wide characters with the terminating null included.
    std::wstring key;
    std::vector<char> value;
    WORD valueLength = 0; // bytes for binary values, characters for text values
    WORD type = 1;        // 1 text, 0 binary
    std::vector<Node> children;
};

// Pads with zero bytes up to the next multiple of four, so a 38-byte buffer grows to 40. Offsets
// count from the start of this node's buffer, which lines up with the file because the parent
// aligns before appending each child.
void Align(std::vector<char>& out)
{
    while (out.size() % 4 != 0)
        out.push_back('\0');
}

void Append(std::vector<char>& out, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Six zero bytes reserve the three WORD header fields, which are filled in only at the end because
// wLength must cover the key, the value and every child. For example, "Translation" with one
// table: 6 + 24 bytes of key (12 two-byte characters) = 30, aligned to 32, plus a 4-byte pair
// gives 36. The WORD cast keeps only the low 16 bits, so a node must stay under 65536 bytes.
std::vector<char> Serialize(const Node& node)
{
    std::vector<char> out(6, '\0');
    Append(out, node.key.c_str(), (node.key.size() + 1) * sizeof(wchar_t));
    Align(out);
    Append(out, node.value.data(), node.value.size());
    for (const Node& child : node.children) {
        Align(out);
        const std::vector<char> bytes = Serialize(child);
        Append(out, bytes.data(), bytes.size());
    }
    const WORD header[3] = {static_cast<WORD>(out.size()), node.valueLength, node.type};
    std::memcpy(out.data(), header, sizeof header);
    return out;
}

// Widens each char by plain conversion, with no code-page mapping. valueLength counts characters
// including the terminator, so "1.0" gives 4 characters stored in 8 bytes.
Node TextNode(const std::wstring& key, const std::string& text)
{
    Node node;
    node.key = key;
    const std::wstring wide(text.begin(), text.end());
    Append(node.value, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    node.valueLength = static_cast<WORD>(wide.size() + 1);
    return node;
}

// Formats the block key as eight hex digits, language first: language 0x0409 with code page 0x04B0
// gives "040904B0".
std::wstring TableKey(const StringTable& table)
{
    wchar_t key[16];
    std::swprintf(key, 16, L"%04X%04X", table.language, table.codePage);
    return key;
}

// The root is binary (type 0), and its value is the fixed info with only signature, structure
// version, file version, OS and type set. That fixed version does not depend on any table's
// FileVersion string.
std::vector<char> BuildResource(const std::vector<StringTable>& tables)
{
    Node root;
    root.key = L"VS_VERSION_INFO";
    root.type = 0;
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    fixed.dwFileVersionMS = 0x00010000;
    fixed.dwFileOS = VOS_NT_WINDOWS32;
    fixed.dwFileType = VFT_DLL;
    Append(root.value, &fixed, sizeof fixed);
    root.valueLength = sizeof fixed;

    Node strings;
    strings.key = L"StringFileInfo";
    Node translations;
    translations.key = L"Translation";
    translations.type = 0;
    // Each table adds one StringFileInfo child and one Translation pair, in the same order.
    // Duplicate language and code page pairs are kept as separate entries.
    for (const StringTable& table : tables) {
        Node node;
        node.key = TableKey(table);
        node.children.push_back(TextNode(L"FileVersion", table.fileVersion));
        if (table.commentLength > 0)
            node.children.push_back(TextNode(L"Comments", std::string(table.commentLength, 'c')));
        strings.children.push_back(node);
        const WORD pair[2] = {table.language, table.codePage};
        Append(translations.value, pair, sizeof pair);
    }
    // Translation is binary, so its length is in bytes: four per table, for example 12 for three
    // tables.
    translations.valueLength = static_cast<WORD>(translations.value.size());
    Node variables;
    variables.key = L"VarFileInfo";
    variables.children.push_back(translations);

    root.children.push_back(strings);
    root.children.push_back(variables);
    return Serialize(root);
}

} // namespace

// BeginUpdateResourceA with FALSE keeps the module's other resources. Only the neutral-language
// version entry is replaced or added.
bool WriteVersionResource(const std::string& path, const std::vector<StringTable>& tables)
{
    const std::vector<char> resource = BuildResource(tables);
    HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
    if (update == nullptr)
        return false;
    const BOOL written = UpdateResourceA(update, RT_VERSION, MAKEINTRESOURCEA(VS_VERSION_INFO),
                                         MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), const_cast<char*>(resource.data()),
                                         static_cast<DWORD>(resource.size()));
    // A failed UpdateResourceA discards the pending update (TRUE), which leaves the file as it
    // was. The result is true only when both the update and the commit succeed.
    return EndUpdateResourceA(update, written ? FALSE : TRUE) && written;
}

bool CopyBlankModule(const std::string& path)
{
    // FALSE for the fail-if-exists flag makes the copy overwrite a file already at path.
    return CopyFileA((vos_test::BinFolder() + "\\frame_blank_module.dll").c_str(), path.c_str(), FALSE) != FALSE;
}

} // namespace version_test
