/*
 * Converts the registry tree to and from an XML document: a "registry" root with a version
 * attribute, nested "key" elements named by a "name" attribute, and "value" elements with a name,
 * a type and either a "data" attribute (a decimal number or text) or a "hex" attribute. Reading
 * counts and skips entries it cannot take instead of failing. Writing uses the readable "data"
 * form only when it reads back to the same bytes, and falls back to hex otherwise.
 */
#include "settings/RegistryFormat.h"

#include "settings/Utf16.h"
#include "xml/NumberText.h"

#include <array>
#include <charconv>

namespace s::reg::win {

namespace {

struct TypeName {
    std::uint32_t type;
    std::string_view name;
};

// Both directions search this one table, so a name added here is read and written alike.
constexpr std::array kTypeNames{
    TypeName{kRegNone, "none"},   TypeName{kRegSz, "sz"},       TypeName{kRegExpandSz, "expand_sz"},
    TypeName{kRegBinary, "binary"}, TypeName{kRegDword, "dword"}, TypeName{kRegMultiSz, "multi_sz"},
    TypeName{kRegQword, "qword"},
};

template <class Number>
bool parseExact(std::string_view text, Number& number)
{
    auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    // True only when the whole text is a number that fits Number: empty text, "12x", a leading
    // space or '+', and "4294967296" for a 32-bit number all fail.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

bool parseType(std::string_view text, std::uint32_t& type)
{
    // Names are tried before numbers, so "qword" and "11" both give 11, and a number that has no
    // name, such as 99, is taken as it stands.
    for (const TypeName& known : kTypeNames) {
        if (known.name == text) {
            type = known.type;
            return true;
        }
    }
    return parseExact(text, type);
}

std::string typeText(std::uint32_t type)
{
    for (const TypeName& known : kTypeNames) {
        if (known.type == type)
            return std::string(known.name);
    }
    // A type with no name is written in decimal, which parseType reads back.
    return std::to_string(type);
}

template <class Number>
void appendLittleEndian(Number number, Bytes& data)
{
    auto bytes = littleEndianBytes<sizeof number>(number);
    data.insert(data.end(), bytes.begin(), bytes.end());
}

bool isStringType(std::uint32_t type)
{
    return type == kRegSz || type == kRegExpandSz;
}

// The data of a value element from its "data" attribute, as its type reads it.
bool parseData(std::uint32_t type, std::string_view text, Bytes& data)
{
    // Only dword, qword and the two string types have a text form; any other type needs "hex" and
    // fails here. For example, "258" as a dword becomes the bytes 02 01 00 00.
    if (type == kRegDword) {
        std::uint32_t number = 0;
        if (!parseExact(text, number))
            return false;
        appendLittleEndian(number, data);
        return true;
    }
    if (type == kRegQword) {
        std::uint64_t number = 0;
        if (!parseExact(text, number))
            return false;
        appendLittleEndian(number, data);
        return true;
    }
    if (isStringType(type)) {
        // stringData adds the terminating zero unit, so the stored bytes match what writeValue's
        // isPlainString check expects.
        data = stringData(text);
        return true;
    }
    return false;
}

bool readValue(const xml::Node& element, RegValue& value)
{
    std::string text;
    if (!element.getAttributeText(value.name, "name", {}))
        return false;
    if (!element.getAttributeText(text, "type", {}) || !parseType(text, value.type))
        return false;
    // When both attributes are present, "hex" wins and "data" is not looked at.
    if (element.getAttributeText(text, "hex", {}))
        return xml::number::appendHexBytes(text, value.data);
    return element.getAttributeText(text, "data", {}) && parseData(value.type, text, value.data);
}

void readKey(const xml::Node& element, RegKey& key, int& skipped)
{
    // Child elements other than "key" and "value" are passed over and not counted as skipped.
    for (int i = 0; i < element.getChildCount(); ++i) {
        const xml::Node& child = *element.getChild(i);
        if (child.nameEquals("key", 3)) {
            auto subkey = std::make_unique<RegKey>();
            // A key without a usable name is dropped together with everything below it, yet
            // counted once; a name holding '\' would split into two keys when used in a path.
            if (!child.getAttributeText(subkey->name, "name", {}) || subkey->name.empty() ||
                subkey->name.find('\\') != std::string::npos) {
                ++skipped;
                continue;
            }
            readKey(child, *subkey, skipped);
            key.subkeys.push_back(std::move(subkey));
        } else if (child.nameEquals("value", 5)) {
            RegValue value;
            if (readValue(child, value))
                key.values.push_back(std::move(value));
            else
                ++skipped;
        }
    }
}

void writeValue(const RegValue& value, xml::Node& element)
{
    element.addAttribute("name", value.name);
    element.addAttribute("type", typeText(value.type));
    std::string text;
    // The number form is used only for exactly 4 or 8 bytes, and the text form only for data
    // isPlainString accepts. A 3-byte dword or a string holding escaped bytes therefore goes out
    // as hex and reads back byte for byte.
    if (value.type == kRegDword && value.data.size() == 4) {
        xml::number::appendUnsigned(fromLittleEndian(value.data), text);
    } else if (value.type == kRegQword && value.data.size() == 8) {
        xml::number::appendUnsigned(fromLittleEndian(value.data), text);
    } else if (isStringType(value.type) && isPlainString(value.data)) {
        text = textOfUtf16(value.data);
    } else {
        element.addAttributeHex("hex", value.data.data(), static_cast<int>(value.data.size()));
        return;
    }
    element.addAttribute("data", text);
}

void writeKey(const RegKey& key, xml::Node& element)
{
    // The root's own name is never written, because the document element stands for it.
    for (const RegValue& value : key.values)
        writeValue(value, *element.addChild("value"));
    for (const auto& subkey : key.subkeys) {
        xml::Node* child = element.addChild("key");
        child->addAttribute("name", subkey->name);
        writeKey(*subkey, *child);
    }
}

}  // namespace

RegistryRead readRegistry(const xml::Node& document, RegKey& root)
{
    RegistryRead read;
    std::string version;
    // The version must be a positive number; otherwise recognized stays false and root is left
    // untouched. A version newer than this code's is still read, and the caller decides what to do
    // about it.
    if (!document.nameEquals("registry", 8) || !document.getAttributeText(version, "version", {}) ||
        !parseExact(version, read.version) || read.version < 1)
        return read;
    read.recognized = true;
    readKey(document, root, read.skipped);
    return read;
}

void writeRegistry(const RegKey& root, xml::Node& document)
{
    document.setName("registry");
    document.addAttribute("version", std::int32_t{kRegistryFormatVersion});
    writeKey(root, document);
}

}  // namespace s::reg::win
