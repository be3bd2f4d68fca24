#pragma once
// This process's memory, as the benchmarks report it.

#include <cstring>
#include <fstream>
#include <string>

namespace lineo::bench {

// A field of /proc/self/status in MB: "VmHWM:" (the peak) or "VmRSS:"; 0 when absent.
inline double statusMb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return 0;
}

} // namespace lineo::bench
