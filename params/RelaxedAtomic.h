#pragma once

#include <atomic>

// A value that one thread may write while others read it, kept in the
// parameter store's maps. The audio thread, host threads and the editor all
// touch the same entries; each entry is independent, so relaxed ordering is
// enough. Copying loads and stores, so the wrapper can live in std::map and be
// copied with it.
template <typename T>
struct RelaxedAtomic
{
    RelaxedAtomic() noexcept
        : atom(T {})
    {
    }
    RelaxedAtomic(T initial) noexcept
        : atom(initial)
    {
    }
    RelaxedAtomic(const RelaxedAtomic& other) noexcept
        : atom(other.load())
    {
    }

    RelaxedAtomic& operator=(const RelaxedAtomic& other) noexcept
    {
        store(other.load());
        return *this;
    }

    RelaxedAtomic& operator=(T newValue) noexcept
    {
        store(newValue);
        return *this;
    }

    T load() const noexcept { return atom.load(std::memory_order_relaxed); }

    void store(T newValue) noexcept { atom.store(newValue, std::memory_order_relaxed); }

    operator T() const noexcept { return load(); }

    std::atomic<T> atom;
};
