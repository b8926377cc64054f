#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace s::base {

// An object shared by counting its owners inside it, so that a reference is one pointer (a list
// cell's value is one word; std::shared_ptr would take two and a second allocation). Owners may
// live on different threads. The last release destroys the object through T::destroy, which a
// class allocated in an unusual way (with its text after it) provides.
template <class T>
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void retain() const { m_owners.fetch_add(1, std::memory_order_relaxed); }
    void release() const
    {
        if (m_owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
            T::destroy(static_cast<const T*>(this));
    }

    static void destroy(const T* object) { delete object; }

protected:
    ~RefCounted() = default;

private:
    mutable std::atomic<std::uint32_t> m_owners{1};
};

// One owner of a RefCounted object, or none.
template <class T>
class Ref {
public:
    Ref() = default;
    // Takes over an owner the caller holds (a new object's first, or one detached before).
    static Ref adopt(T* object)
    {
        Ref ref;
        ref.m_object = object;
        return ref;
    }
    // Becomes one more owner.
    static Ref share(T* object)
    {
        if (object != nullptr)
            object->retain();
        return adopt(object);
    }

    Ref(const Ref& other) : m_object(other.m_object)
    {
        if (m_object != nullptr)
            m_object->retain();
    }
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~Ref()
    {
        if (m_object != nullptr)
            m_object->release();
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Hands the ownership to the caller (who releases it later) and holds nothing.
    T* detach() { return std::exchange(m_object, nullptr); }

private:
    T* m_object = nullptr;
};

}  // namespace s::base
