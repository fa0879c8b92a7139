// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/resourcelimits.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace Vorquell {

// Lowers this process's limits and reads its usage. FileSizeLimit touches only the soft limit, so
// its destructor can raise it again; the ForGood functions lower the hard limit too.
FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    m_previous = static_cast<qint64>(limit.rlim_cur);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    // Ignored before the limit drops, so that no write meets the new limit with the old handler in
    // place.
    m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!m_set)
        ::signal(SIGXFSZ, m_previousHandler);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!m_set)
        return;
    // Read afresh, so that the hard limit goes back as it stands.
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_previous);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, m_previousHandler);
}

// Ignored signals and limits both survive exec, so the started program keeps them.
void limitFileSizeForGood(qint64 bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void limitAddressSpaceForGood(qint64 bytes)
{
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    ::setrlimit(RLIMIT_AS, &limit);
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User 1 s 300000 µs and system 0 s 200000 µs give 1 + 500000 / 1e6 = 1.5.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 memoryPageSize()
{
    return ::sysconf(_SC_PAGESIZE);
}

} // namespace Vorquell
