#pragma once
// Caps the address space of the test process for a scope at what it uses now
// plus `extra` bytes, so that a runaway allocation fails with
// std::bad_alloc in the test instead of taking the machine's memory.
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace tivra::test {

class MemoryCap
{
public:
    explicit MemoryCap(std::size_t extra)
    {
        getrlimit(RLIMIT_AS, &m_saved);
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit cap = m_saved;
        cap.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + extra;
        if (m_saved.rlim_max != RLIM_INFINITY && cap.rlim_cur > m_saved.rlim_max)
            cap.rlim_cur = m_saved.rlim_max;
        setrlimit(RLIMIT_AS, &cap);
    }
    ~MemoryCap() { setrlimit(RLIMIT_AS, &m_saved); }
    MemoryCap(const MemoryCap &) = delete;
    MemoryCap &operator=(const MemoryCap &) = delete;

private:
    rlimit m_saved{};
};

} // namespace tivra::test
