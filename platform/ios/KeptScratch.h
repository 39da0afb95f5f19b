// Working storage a frame's work keeps between frames (the render passes,
// the run loop's turn, snapshots of lists that scripts may change while
// they are walked), so that a frame like the last allocates nothing. Work may
// run scripts that start more work of the same kind (another camera's
// render, a nested run-loop turn, a GUI call inside a window): each nesting
// depth takes a set of its own from the pool of its type and gives it back,
// as it is, when it is done. The taker empties what it reads. Main thread
// only, as that work is.
#pragma once

#include <memory>
#include <utility>
#include <vector>

template<class T>
class KeptScratchLease
{
public:
    KeptScratchLease()
    {
        std::vector<std::unique_ptr<T>>& pool = Pool();
        if (pool.empty())
            m_Scratch = std::make_unique<T>();
        else
        {
            m_Scratch = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~KeptScratchLease() { Pool().push_back(std::move(m_Scratch)); }
    KeptScratchLease(const KeptScratchLease&) = delete;
    KeptScratchLease& operator=(const KeptScratchLease&) = delete;

    T& operator*() const { return *m_Scratch; }
    T* operator->() const { return m_Scratch.get(); }

private:
    static std::vector<std::unique_ptr<T>>& Pool()
    {
        static std::vector<std::unique_ptr<T>> pool;
        return pool;
    }

    std::unique_ptr<T> m_Scratch;
};
