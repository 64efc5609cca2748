#pragma once

namespace ovrix::sample {

// Standard output and error sent to /dev/null for as long as it is quiet: what the framework and the
// libraries under it print as they go (a sound device missing, a request that failed, a window not
// yet on the screen) is not the outcome. speakUp() gives them back for what the program says in the
// end; so does the destructor. Throws a PosixError (EMFILE, ENFILE: running out) when the descriptors
// cannot be had, leaving both outputs as they were.
class QuietOutputs {
public:
    QuietOutputs();
    ~QuietOutputs();
    QuietOutputs(const QuietOutputs&) = delete;
    QuietOutputs& operator=(const QuietOutputs&) = delete;

    // The program's own standard error while it is quiet, for a line that must still be said.
    int standardError() const { return kept_[1]; }
    void speakUp();

private:
    int kept_[2] = {-1, -1};  // the program's standard output and error
    bool quiet_ = false;
};

}  // namespace ovrix::sample
