#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace s::platform::linux_impl {

// The directories of a tree watched with inotify, as nodes: one per directory, keyed by its
// watch descriptor, with its inode, its parent and its name there. A renamed directory is one
// node moved, and its descendants take the new path with it. A directory that could not be
// watched (the per-user limit of watches was reached) is a blind node, keyed by a number of its
// own below zero. The tree holds no kernel object: removing the watches of forgotten nodes is
// the caller's business.
class InotifyWatchTree {
public:
    struct Node {
        int key = -1;
        std::uint64_t inode = 0;
        Node* parent = nullptr;
        std::string name;
        // When a blind node became blind, as a file time stamp (nanoseconds since 1970).
        std::int64_t blindSince = 0;
        // The look at the whole tree after a loss that last found it.
        unsigned generation = 0;
        // Found by a scan that reports nothing (the first look, a directory moved in): when the
        // events then say that it was made while watched, its entries were never reported.
        bool foundSilently = false;

        bool blind() const { return key < 0; }
        const Node* child(std::string_view childName) const;

    private:
        friend class InotifyWatchTree;
        struct NameHash {
            using is_transparent = void;
            std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
        };
        std::unordered_map<std::string, Node*, NameHash, std::equal_to<>> m_children;
    };

    InotifyWatchTree() = default;
    InotifyWatchTree(const InotifyWatchTree&) = delete;
    InotifyWatchTree& operator=(const InotifyWatchTree&) = delete;

    Node* top() const { return m_top; }
    Node* find(int key) const;
    Node* child(Node* parent, std::string_view name) const;

    // The watched directory itself.
    Node* setTop(int key, std::uint64_t inode);
    // A node for key (not in the tree yet) below parent under name. A node there under that name
    // is forgotten first; the keys of forgotten nodes are appended to `forgotten`.
    Node* add(int key, Node* parent, std::string_view name, std::uint64_t inode, std::vector<int>& forgotten);
    // A fresh key for a blind node.
    int blindKey() { return --m_lastBlindKey; }
    // The blind node is watched now, under key.
    void rekey(Node* node, int key);

    // node now lies below parent under name (replacing what was there, as add does). A node
    // without parent (cut off) is attached again this way.
    void move(Node* node, Node* parent, std::string_view name, std::vector<int>& forgotten);
    // Cuts node off its parent: it and its descendants stay known but lie outside the tree.
    void cutOff(Node* node);
    // Forgets node and everything below it.
    void forget(Node* node, std::vector<int>& forgotten);
    // Forgets every node.
    void clear();

    // Below the top (not cut off).
    bool inTree(const Node* node) const;
    static bool isBelow(const Node* node, const Node* ancestor);
    // node's path relative to the top ('/'-separated, empty for the top), into out.
    const std::string& relativePath(const Node* node, std::string& out) const;
    // The same, kept for the next question about the same node while no node has moved: events
    // come in runs from one directory. Valid until the next call.
    const std::string& cachedPath(const Node* node);

    std::size_t size() const { return m_nodes.size(); }
    std::size_t blindCount() const { return m_blindCount; }
    // Calls function(node) for each node, in no particular order; it must not change the tree.
    template <class Function>
    void forEach(Function&& function) const
    {
        for (const auto& [key, node] : m_nodes)
            function(*node);
    }
    // Calls function(node) for node and every node below it; it must not change the tree.
    template <class Function>
    void forEachIn(Node& node, Function&& function)
    {
        m_pending.assign(1, &node);
        while (!m_pending.empty()) {
            Node* current = m_pending.back();
            m_pending.pop_back();
            for (const auto& [name, child] : current->m_children)
                m_pending.push_back(child);
            function(*current);
        }
    }

private:
    void unlink(Node* node);

    std::unordered_map<int, std::unique_ptr<Node>> m_nodes;
    Node* m_top = nullptr;
    int m_lastBlindKey = -1;
    std::size_t m_blindCount = 0;
    mutable std::vector<const Node*> m_chain;
    // Changed whenever a node's path may change.
    std::uint64_t m_version = 0;
    const Node* m_cachedNode = nullptr;
    std::uint64_t m_cachedVersion = 0;
    std::string m_cachedPath;
    std::vector<Node*> m_pending;
};

}  // namespace s::platform::linux_impl
