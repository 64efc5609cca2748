#pragma once

#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ovrix::testing {

// A process's name as /proc gives it; "gone" once it has ended and been waited for.
inline std::string processName(pid_t process) {
    std::ifstream comm("/proc/" + std::to_string(process) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? "gone" : name;
}

// What a process is doing, for a test's failure: its state (R running, S asleep, T stopped, Z ended
// and not yet waited for), the processor time it had, how long since it started, its threads, and
// the kernel function it sleeps in.
inline std::string processReport(pid_t process) {
    const std::string folder = "/proc/" + std::to_string(process);
    std::ifstream statFile(folder + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return "process " + std::to_string(process) + ": gone";
    // The fields after the name, from the third (the state) on.
    std::istringstream rest(stat.substr(close + 2));
    const std::vector<std::string> fields{std::istream_iterator<std::string>(rest), std::istream_iterator<std::string>()};
    const auto field = [&fields](std::size_t number) { return number - 3 < fields.size() ? fields[number - 3] : "0"; };
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const double age = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - std::stod(field(22)) / tick;
    std::ifstream wchanFile(folder + "/wchan");
    std::string wchan;
    std::getline(wchanFile, wchan);
    std::ostringstream out;
    out << "process " << process << " (" << processName(process) << "): state " << field(3) << ", "
        << (std::stod(field(14)) + std::stod(field(15))) / tick << " s of processor time in " << age << " s, "
        << field(20) << " threads, sleeping in " << (wchan.empty() || wchan == "0" ? "nothing" : wchan);
    return out.str();
}

}  // namespace ovrix::testing
