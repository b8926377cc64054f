/*
 * The tree owns every node through m_nodes by key, while each node's m_children map holds only raw
 * pointers by name, so a node is reachable both by watch key and by path. Every change that can
 * alter a path (move, cutOff, forget, clear) bumps m_version, which invalidates the single entry
 * cachedPath keeps. m_blindCount is kept in step with negative keys in add, rekey and forget.
 * forget walks a subtree without recursion and appends each key to the caller's list, since
 * removing kernel watches happens outside this class.
 */
#include "platform/linux/InotifyWatchTree.h"

namespace s::platform::linux_impl {

const InotifyWatchTree::Node* InotifyWatchTree::Node::child(std::string_view childName) const
{
    const auto found = m_children.find(childName);
    return found == m_children.end() ? nullptr : found->second;
}

InotifyWatchTree::Node* InotifyWatchTree::find(int key) const
{
    const auto found = m_nodes.find(key);
    return found == m_nodes.end() ? nullptr : found->second.get();
}

InotifyWatchTree::Node* InotifyWatchTree::child(Node* parent, std::string_view name) const
{
    // Nodes are owned non-const in m_nodes, so casting the const result back gives the caller a
    // node it may change.
    return const_cast<Node*>(parent->child(name));
}

InotifyWatchTree::Node* InotifyWatchTree::setTop(int key, std::uint64_t inode)
{
    // Nodes already held are dropped without their keys being reported to anyone.
    clear();
    auto node = std::make_unique<Node>();
    node->key = key;
    node->inode = inode;
    m_top = node.get();
    m_nodes[key] = std::move(node);
    return m_top;
}

InotifyWatchTree::Node* InotifyWatchTree::add(int key, Node* parent, std::string_view name, std::uint64_t inode,
                                              std::vector<int>& forgotten)
{
    auto node = std::make_unique<Node>();
    node->key = key;
    node->inode = inode;
    Node* raw = node.get();
    // key must not already be present, because this assignment would destroy a node that a
    // parent's m_children may still point to.
    m_nodes[key] = std::move(node);
    if (key < 0)
        ++m_blindCount;
    // The new node has no parent yet, so the unlink inside move does nothing; move only links it
    // and forgets whatever held the name.
    move(raw, parent, name, forgotten);
    return raw;
}

void InotifyWatchTree::rekey(Node* node, int key)
{
    if (node->key == key)
        return;
    // Ownership is taken out before the erase, which would otherwise destroy the node itself.
    auto owned = std::move(m_nodes[node->key]);
    m_nodes.erase(node->key);
    if (node->key < 0)
        --m_blindCount;
    if (key < 0)
        ++m_blindCount;
    node->key = key;
    // Cleared in every case, even when the new key is also below zero.
    node->blindSince = 0;
    m_nodes[key] = std::move(owned);
}

void InotifyWatchTree::move(Node* node, Node* parent, std::string_view name, std::vector<int>& forgotten)
{
    ++m_version;
    // The check against node lets a node be moved onto the name it already has without being
    // forgotten.
    if (Node* replaced = child(parent, name); replaced != nullptr && replaced != node)
        forget(replaced, forgotten);
    // Unlink has to run before the name changes, because it looks the entry up under the old name.
    unlink(node);
    node->parent = parent;
    node->name = name;
    parent->m_children[node->name] = node;
}

void InotifyWatchTree::cutOff(Node* node)
{
    ++m_version;
    unlink(node);
    node->parent = nullptr;
}

void InotifyWatchTree::unlink(Node* node)
{
    if (node->parent == nullptr)
        return;
    const auto found = node->parent->m_children.find(node->name);
    // The entry is removed only if it still points to this node, so a node that has since taken
    // the name stays linked.
    if (found != node->parent->m_children.end() && found->second == node)
        node->parent->m_children.erase(found);
}

void InotifyWatchTree::forget(Node* node, std::vector<int>& forgotten)
{
    ++m_version;
    unlink(node);
    // Once the top is forgotten, inTree is false for every node that remains.
    if (node == m_top)
        m_top = nullptr;
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* current = pending.back();
        pending.pop_back();
        // Children are queued before the erase below, since destroying current also destroys its
        // m_children map.
        for (const auto& [name, child] : current->m_children)
            pending.push_back(child);
        forgotten.push_back(current->key);
        if (current->key < 0)
            --m_blindCount;
        // Keys end up in forgotten with each node ahead of its descendants.
        m_nodes.erase(current->key);
    }
}

void InotifyWatchTree::clear()
{
    ++m_version;
    m_nodes.clear();
    m_top = nullptr;
    m_blindCount = 0;
}

bool InotifyWatchTree::inTree(const Node* node) const
{
    // A cut-off subtree climbs to its own root, which has no parent but is not m_top.
    while (node->parent != nullptr)
        node = node->parent;
    return node == m_top;
}

bool InotifyWatchTree::isBelow(const Node* node, const Node* ancestor)
{
    for (; node != nullptr; node = node->parent) {
        if (node == ancestor)
            return true;
    }
    return false;
}

const std::string& InotifyWatchTree::cachedPath(const Node* node)
{
    if (node != m_cachedNode || m_version != m_cachedVersion) {
        relativePath(node, m_cachedPath);
        m_cachedNode = node;
        m_cachedVersion = m_version;
    }
    return m_cachedPath;
}

const std::string& InotifyWatchTree::relativePath(const Node* node, std::string& out) const
{
    m_chain.clear();
    // The loop stops at the node without a parent, so the top contributes no name: for top → "a" →
    // "b" it yields "a/b", and for the top itself "".
    for (const Node* current = node; current != nullptr && current->parent != nullptr; current = current->parent)
        m_chain.push_back(current);
    out.clear();
    for (auto it = m_chain.rbegin(); it != m_chain.rend(); ++it) {
        if (!out.empty())
            out.push_back('/');
        out.append((*it)->name);
    }
    return out;
}

}  // namespace s::platform::linux_impl
