/*
 * Builds, names and queries a tree of pooled XML element nodes whose attributes are stored as
 * text. Nodes are obtained through thread::take and handed back through thread::giveBack. A node
 * owns its children, and clear, the destructor and removeChild give them back. Numeric setters
 * format into a fresh attribute slot and the matching getters parse that text back; both 64-bit
 * forms go through signed decimal. String values are escaped on the way in and unescaped on the
 * way out by a kind looked up from the attribute name, so setter and getter must use the same
 * name.
 */
#include "xml/Node.h"

#include "foundation/AsciiCase.h"
#include "foundation/ClassPool.h"
#include "xml/Escaping.h"
#include "xml/NumberText.h"

#include <cstring>

namespace s::xml {

namespace {

// A null text gives an empty view, and a negative length means the text runs to its terminator:
// ("abc", -1) gives "abc", ("abcdef", 2) gives "ab".
std::string_view counted(const char* text, int length)
{
    if (text == nullptr)
        return {};
    return length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(length));
}

// Writes every element as hex into one attribute, one field per element, with the digit count
// passed as twice the element's byte size; three uint16_t elements reserve 3 * 2 * 2 = 12
// characters and pass a width of 4 each.
template <class Element>
void addHexRun(Node& node, std::string_view name, const Element* elements, int count)
{
    std::string& value = node.attributes().addEmpty(name);
    // A negative count reserves nothing and the loop below does not run, leaving an empty value.
    value.reserve(static_cast<std::size_t>(count < 0 ? 0 : count) * sizeof(Element) * 2);
    for (int i = 0; i < count; ++i)
        number::appendHex(elements[i], static_cast<int>(sizeof(Element) * 2), value);
}

}  // namespace

Node* Node::take()
{
    return thread::take<Node>();
}

Node::~Node()
{
    clear();
}

void Node::recycle()
{
    thread::giveBack(this);
}

// Swapping with an empty string releases the name's storage, which assign or clear would keep.
void Node::clear()
{
    std::string().swap(m_name);
    m_named = false;
    m_attributes.clear();
    // The child list is detached before any child is recycled, so this node no longer holds
    // pointers to children that have been given back.
    std::vector<Node*> children;
    children.swap(m_children);
    for (Node* child : children)
        child->recycle();
}

void Node::setName(const char* text, int length)
{
    m_name.assign(counted(text, length));
    m_named = true;
}

// A negative length compares the whole terminated text ignoring ASCII case, while a given length
// compares exactly; an unnamed node never matches.
bool Node::nameEquals(const char* text, int length) const
{
    if (length < 0)
        return m_named && base::equalsIgnoringAsciiCase(m_name, counted(text, length));
    return m_named && std::string_view(m_name) == counted(text, length);
}

// The new child comes from the pool, and from here on this node owns it: clear or removeChild give
// it back.
Node* Node::addChild(const char* name, int length)
{
    Node* child = take();
    child->setName(name, length);
    return appendChild(child);
}

Node* Node::appendChild(Node* node)
{
    m_children.push_back(node);
    return node;
}

void Node::removeChild(int index)
{
    auto at = m_children.begin() + index;
    Node* child = *at;
    m_children.erase(at);
    child->recycle();
}

// Reports the first child in order whose name matches; index is left as it was when none does.
bool Node::findChildIndex(const char* name, int length, int& index) const
{
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]->nameEquals(name, length)) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

Node* Node::findChild(const char* name, int length) const
{
    int index = 0;
    return findChildIndex(name, length, index) ? getChild(index) : nullptr;
}

void Node::addAttribute(std::string_view name, std::int64_t value)
{
    number::appendSigned(value, m_attributes.addEmpty(name));
}

void Node::addAttribute(std::string_view name, std::uint32_t value)
{
    number::appendUnsigned(value, m_attributes.addEmpty(name));
}

// Narrower types widen to 32 bits so that each size shares one formatter, e.g. a uint8_t 255 is
// written "255".
void Node::addAttribute(std::string_view name, std::uint16_t value)
{
    addAttribute(name, static_cast<std::uint32_t>(value));
}

void Node::addAttribute(std::string_view name, std::uint8_t value)
{
    addAttribute(name, static_cast<std::uint32_t>(value));
}

void Node::addAttribute(std::string_view name, std::uint64_t value)
{
    // Both 64-bit forms are written as signed decimal, so the largest values read back negative
    // and round-trip through the 64-bit getters.
    addAttribute(name, static_cast<std::int64_t>(value));
}

void Node::addAttribute(std::string_view name, std::int32_t value)
{
    number::appendSigned(value, m_attributes.addEmpty(name));
}

void Node::addAttribute(std::string_view name, std::int16_t value)
{
    addAttribute(name, static_cast<std::int32_t>(value));
}

void Node::addAttribute(std::string_view name, std::int8_t value)
{
    addAttribute(name, static_cast<std::int32_t>(value));
}

void Node::addAttribute(std::string_view name, float value)
{
    number::appendFixed(value, m_attributes.addEmpty(name));
}

void Node::addAttribute(std::string_view name, double value)
{
    number::appendFixed(value, m_attributes.addEmpty(name));
}

// The kind chosen from the name decides the escaping, and getAttributeText looks it up again from
// the same name to undo it.
void Node::addAttribute(std::string_view name, std::string_view value)
{
    ValueKind kind = valueKindOf(name);
    escapeValue(value, kind, m_attributes.addEmpty(name));
}

void Node::addAttributeHex(std::string_view name, const std::uint64_t* elements, int count)
{
    addHexRun(*this, name, elements, count);
}

void Node::addAttributeHex(std::string_view name, const std::uint32_t* elements, int count)
{
    addHexRun(*this, name, elements, count);
}

void Node::addAttributeHex(std::string_view name, const std::uint16_t* elements, int count)
{
    addHexRun(*this, name, elements, count);
}

void Node::addAttributeHex(std::string_view name, const std::uint8_t* elements, int count)
{
    addHexRun(*this, name, elements, count);
}

// Splits each 64-bit element into halves and writes the low half before the high half, each with a
// width of 8.
void Node::addAttributeHexLowFirst(std::string_view name, const std::uint64_t* elements, int count)
{
    std::string& value = m_attributes.addEmpty(name);
    for (int i = 0; i < count; ++i) {
        number::appendHex(elements[i] & 0xFFFFFFFFu, 8, value);
        number::appendHex(elements[i] >> 32, 8, value);
    }
}

// Returns the stored text as written, escaping included, without unescaping it.
std::string_view Node::getAttributeRaw(std::string_view name, std::string_view fallback) const
{
    const AttrRecord* record = m_attributes.find(name);
    return record == nullptr ? fallback : std::string_view(record->value);
}

// A present attribute never yields the fallback: "1", "10" and "true" read as true, while "0",
// "TRUE" and "yes" read as false.
bool Node::getAttributeBool(std::string_view name, bool fallback) const
{
    const AttrRecord* record = m_attributes.find(name);
    if (record == nullptr)
        return fallback;
    std::string_view value = record->value;
    return value.starts_with("1") || value.starts_with("true");
}

// The parsed 32-bit value is narrowed by a cast that keeps its low 8 bits, so "300" reads as 44.
std::int8_t Node::getAttributeS8(std::string_view name, std::int8_t fallback) const
{
    const AttrRecord* record = m_attributes.find(name);
    return record == nullptr ? fallback : static_cast<std::int8_t>(number::parseSigned32(record->value));
}

std::int16_t Node::getAttributeS16(std::string_view name, std::int16_t fallback) const
{
    const AttrRecord* record = m_attributes.find(name);
    return record == nullptr ? fallback : static_cast<std::int16_t>(number::parseSigned32(record->value));
}

std::int32_t Node::getAttributeS32(std::string_view name, std::int32_t fallback) const
{
    const AttrRecord* record = m_attributes.find(name);
    return record == nullptr ? fallback : number::parseSigned32(record->value);
}

std::int64_t Node::getAttributeS64(std::string_view name, std::int64_t fallback) const
{
    const AttrRecord* record = m_attributes.find(name);
    return record == nullptr ? fallback : number::parseSigned64(record->value);
}

std::uint8_t Node::getAttributeU8(std::string_view name, std::uint8_t fallback) const
{
    const AttrRecord* record = m_attributes.find(name);
    return record == nullptr ? fallback : static_cast<std::uint8_t>(number::parseUnsigned32(record->value));
}

std::uint16_t Node::getAttributeU16(std::string_view name, std::uint16_t fallback) const
{
    const AttrRecord* record = m_attributes.find(name);
    return record == nullptr ? fallback : static_cast<std::uint16_t>(number::parseUnsigned32(record->value));
}

std::uint32_t Node::getAttributeU32(std::string_view name, std::uint32_t fallback) const
{
    const AttrRecord* record = m_attributes.find(name);
    return record == nullptr ? fallback : number::parseUnsigned32(record->value);
}

std::uint64_t Node::getAttributeU64(std::string_view name, std::uint64_t fallback) const
{
    const AttrRecord* record = m_attributes.find(name);
    return record == nullptr ? fallback : static_cast<std::uint64_t>(number::parseSigned64(record->value));
}

// Without append the buffer is emptied first. A missing attribute appends the fallback as given,
// not unescaped, and returns false.
bool Node::getAttributeText(std::string& buffer, std::string_view name, std::string_view fallback, bool append) const
{
    if (!append)
        buffer.clear();
    const AttrRecord* record = m_attributes.find(name);
    if (record == nullptr) {
        buffer.append(fallback);
        return false;
    }
    unescapeValue(record->value, valueKindOf(name), buffer);
    return true;
}

// Rejects names that open like a comment or instruction ("!" or "?") or that hold white space or
// any of < > / = " &. An empty name passes.
bool isWritableName(std::string_view name)
{
    if (!name.empty() && (name.front() == '!' || name.front() == '?'))
        return false;
    for (char c : name) {
        // strchr also matches the terminating zero, so a NUL byte inside the name is rejected as
        // well.
        if (isWhiteSpace(c) || std::strchr("<>/=\"&", c) != nullptr)
            return false;
    }
    return true;
}

}  // namespace s::xml
