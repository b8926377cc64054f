#include "foundation/ClassPool.h"

#include <mutex>
#include <vector>

namespace s::thread {

namespace {

// Never destroyed, so a pool first used by a static destructor still finds it.
class ClassPoolRegistry {
public:
    void add(EasyPooler* pool)
    {
        bool closed = false;
        {
            std::lock_guard guard(m_lock);
            m_pools.push_back(pool);
            closed = m_closed;
        }
        // A pool made once process end has begun keeps nothing.
        if (closed)
            pool->close();
    }

    void closeAll()
    {
        std::vector<EasyPooler*> pools;
        {
            std::lock_guard guard(m_lock);
            m_closed = true;
            pools = m_pools;
        }
        for (auto it = pools.rbegin(); it != pools.rend(); ++it)
            (*it)->close();
    }

private:
    std::mutex m_lock;
    std::vector<EasyPooler*> m_pools;
    bool m_closed = false;
};

ClassPoolRegistry& registry()
{
    static auto* instance = new ClassPoolRegistry();
    return *instance;
}

// Constructed with the first class pool, so it is destroyed after every static object made
// later, which may still give objects back to open pools while they end.
struct ClosePoolsAtExit {
    ~ClosePoolsAtExit() { registry().closeAll(); }
};

}  // namespace

EasyPooler& makeClassPool(int capacity, EasyPooler::CreateFunction create, EasyPooler::DestroyFunction destroy,
                          EasyPooler::ResetFunction reset)
{
    static ClosePoolsAtExit closer;
    auto* pool = new EasyPooler(capacity, create, destroy, reset);
    registry().add(pool);
    return *pool;
}

}  // namespace s::thread
