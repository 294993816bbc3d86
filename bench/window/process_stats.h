#pragma once

#include <sys/types.h>

#include <QList>

#include <cstdint>

// What Linux's /proc tells of this process and of the processes it started.

// CPU seconds (user + system) used so far by this process, all threads.
double OwnCpuSeconds();

// CPU seconds used so far by every live process descended from this one (WebEngine's zygote,
// renderers and GPU process), except those listed (and their descendants).
double DescendantCpuSeconds(const QList<pid_t>& except = {});

// Resident memory now (VmRSS) and its peak (VmHWM) of this process, in bytes; -1 when unknown.
std::int64_t ResidentBytes();
std::int64_t PeakResidentBytes();

// Starts the peak over from the resident memory of now (Linux 4.0 and later); false when refused.
bool ResetPeakResident();
