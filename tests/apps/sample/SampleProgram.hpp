#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ProcessReport.hpp"
#include "tests/support/TemporaryFolder.hpp"
#include "tests/support/TimeLimits.hpp"

extern char** environ;

namespace ovrix::testing {

namespace fs = std::filesystem;

// This process's environment with `changes` made: each "NAME=value" set, each "NAME" removed.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    for (const auto& change : changes) {
        std::erase_if(environment, [&](const std::string& entry) { return nameOf(entry) == nameOf(change); });
        if (change.find('=') != std::string::npos) environment.push_back(change);
    }
    return environment;
}

// `environment` asking SDL for an accelerated framebuffer, the settings of a program that draws through
// OpenGL: under AddressSanitizer its leak check is off, for Mesa's drivers, unloaded with the window,
// leave allocations behind that LeakSanitizer can neither name nor be told to pass over. Its other
// checks stay.
inline std::vector<std::string> withOpenGL(std::vector<std::string> environment) {
#if defined(__SANITIZE_ADDRESS__)
    environment.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
#endif
    return environment;
}

// A program started with its standard output and error going into one pipe.
struct StartedProgram {
    pid_t pid = -1;
    int output = -1;  // the pipe's reading end
};

// Starts `command` with `environment`; `inChild` runs in the child between the fork and the exec.
template <class InChild>
StartedProgram startProgram(std::vector<std::string> command, std::vector<std::string> environment, InChild inChild) {
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<char*> argv;
    for (auto& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe[1], 1);
        ::dup2(pipe[1], 2);
        inChild();
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    return {pid, pipe[0]};
}

// The sample host run as a person runs it, headless on the virtual clock, with its documents in a
// folder of the test's and what it prints (standard output and error) read line by line.
class SampleProcess {
public:
    // Headless, or in a window under SDL's dummy video driver (no display needed, and none shown: the
    // scripted person presses its buttons), on the virtual clock; or in a window on the real clock, at
    // the pace of a person at it.
    enum class Stage { headless, window, windowOnTheRealClock };

    // `environment` changes the program's environment further ("NAME=value" sets, "NAME" removes);
    // with `hangUpIgnored` it starts with SIGHUP ignored, as under nohup; with `openFiles` it starts
    // as a shell starts it under `ulimit -n` that many: with standard input, output and error open,
    // nothing else, and no descriptor numbered `openFiles` or more. `program` is the sample as built
    // for a test (its window's waits for a window manager a minute long: OVRIX_PATIENT_SAMPLE_PROGRAM).
    SampleProcess(const std::vector<std::string>& arguments, const fs::path& documents, Stage stage = Stage::headless,
                  const std::vector<std::string>& environment = {}, bool hangUpIgnored = false,
                  std::optional<rlim_t> openFiles = std::nullopt, const std::string& program = OVRIX_SAMPLE_PROGRAM) {
        std::vector<std::string> command = {program};
        if (stage != Stage::windowOnTheRealClock) command.push_back("--fast");
        if (stage == Stage::headless) command.push_back("--headless");
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::vector<std::string> changes = {"OVRIX_DOCUMENTS_DIR=" + documents.string(), "OVRIX_AUDIO_OUTPUT=silent",
                                            stage == Stage::window ? "SDL_VIDEODRIVER=dummy" : "SDL_VIDEODRIVER"};
        changes.insert(changes.end(), environment.begin(), environment.end());
        const unsigned limit = alarmSeconds(300);
        const auto started = startProgram(std::move(command), environmentWith(changes), [limit, hangUpIgnored, openFiles] {
            // A hang ends here rather than in the test's time-out.
            ::alarm(limit);
            if (hangUpIgnored) ::signal(SIGHUP, SIG_IGN);
            if (openFiles) {
                if (::fcntl(0, F_GETFD) < 0) ::open("/dev/null", O_RDONLY);
                ::close_range(3, ~0U, 0);
                const rlimit limit{*openFiles, *openFiles};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
        });
        pid_ = started.pid;
        output_ = started.output;
    }
    ~SampleProcess() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) ::close(output_);
    }
    SampleProcess(const SampleProcess&) = delete;
    SampleProcess& operator=(const SampleProcess&) = delete;

    // Reads until a line holding `text` has been printed; false when the program ended first, or
    // when `seconds` (as on an idle machine: timeLimit) have passed before.
    bool waitFor(const std::string& text, std::optional<double> seconds = std::nullopt) {
        const auto giveUp = std::chrono::steady_clock::now() + timeLimit(seconds.value_or(0));
        while (printed_.find(text, searchedUpTo_) == std::string::npos) {
            if (seconds) {
                const auto left = std::chrono::duration<double, std::milli>(giveUp - std::chrono::steady_clock::now());
                if (left.count() <= 0) return false;
                pollfd readable{output_, POLLIN, 0};
                const int ready = ::poll(&readable, 1, static_cast<int>(left.count()) + 1);
                if (ready == 0) return false;
                if (ready < 0) continue;
            }
            if (!readSome()) return false;
        }
        searchedUpTo_ = printed_.find(text, searchedUpTo_) + text.size();
        return true;
    }
    // Sent only while the program is the test's: once waited for, its process number may be another's.
    void signal(int number) const {
        if (!ended_) ::kill(pid_, number);
    }
    pid_t pid() const { return pid_; }
    // What the program is doing, for a test's failure.
    std::string describe() const { return ended_ ? "ended" : processReport(pid_); }
    // Stops reading what the program prints, as `head` does: its output is a pipe nobody reads.
    void closeOutput() {
        ::close(output_);
        output_ = -1;
    }
    // Reads to the end and waits for the program: its exit status, or 128 + the signal that ended it.
    int finish() {
        while (readSome()) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string& printed() const { return printed_; }

private:
    bool readSome() {
        if (output_ < 0) return false;
        char buffer[4096];
        while (true) {
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n > 0) {
                printed_.append(buffer, static_cast<std::size_t>(n));
                return true;
            }
            if (n == 0 || errno != EINTR) return false;
        }
    }

    pid_t pid_ = -1;
    int output_ = -1;
    bool ended_ = false;
    std::string printed_;
    std::size_t searchedUpTo_ = 0;
};

// How often `part` occurs in `text`.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
    return count;
}


}  // namespace ovrix::testing
