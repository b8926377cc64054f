/*
 * Keeps a container's child list and each child's parent link in step, and gives children the
 * container's origin. Adding first takes a child away from its former parent. Removing clears the
 * link, and with destroy it also empties and recycles the child. Attaching re-parents every child
 * and gives it the current origin while the attaching flag is set, then calls childrenAttached.
 * Detaching takes the children out before the container itself.
 */
#include "gui/component/Container.h"

#include <algorithm>

namespace s::gui::win {

Container::~Container()
{
    // Children outlive a container that is destroyed outright (not recycled) only as orphans.
    for (IComponent* child : m_children)
        child->setParent(nullptr);
}

IComponent* Container::getChild(int index) const
{
    // Any index outside 0 to size-1 gives null: with 3 children, index 3 or -1 returns null.
    if (index < 0 || index >= static_cast<int>(m_children.size()))
        return nullptr;
    return m_children[static_cast<std::size_t>(index)];
}

void Container::add(IComponent* child)
{
    // A null child, the container itself or a child already present is ignored, so no child
    // appears twice.
    if (child == nullptr || child == this || std::find(m_children.begin(), m_children.end(), child) != m_children.end())
        return;
    // The former parent lets the child go without destroy, so the child is moved and not recycled.
    if (IComponent* previous = child->getParent(); previous != nullptr)
        previous->remove(child, false);
    m_children.push_back(child);
    child->setParent(this);
    giveOrigin(*child);
    // childAdded runs only while the container belongs to a window.
    if (m_window != nullptr)
        childAdded(*child);
}

void Container::remove(IComponent* child, bool destroy)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    m_children.erase(it);
    child->setParent(nullptr);
    // The child's own subtree is emptied and recycled before the child itself.
    if (destroy) {
        child->removeAll(true);
        child->recycle();
    }
}

void Container::removeAll(bool destroy)
{
    // Taking the back child each time removes from last to first, and each call shrinks the list.
    while (!m_children.empty())
        remove(m_children.back(), destroy);
}

void Container::giveOrigin(IComponent& child) const
{
    const platform::Point origin = childOrigin();
    // setOrigin is called only when the origin actually differs.
    if (child.getOriginX() != origin.x || child.getOriginY() != origin.y)
        child.setOrigin(origin.x, origin.y);
}

void Container::attachView(Window* window)
{
    Component::attachView(window);
    setAttaching(true);
    for (IComponent* child : m_children) {
        child->setParent(this);
        giveOrigin(*child);
    }
    setAttaching(false);
    childrenAttached();
}

void Container::detachView()
{
    for (IComponent* child : m_children)
        child->detachView();
    Component::detachView();
}

}  // namespace s::gui::win
