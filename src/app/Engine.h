#pragma once

namespace tw {

// The decoration engine. For now it only records that it was started: the overlays, the display
// link and the frame come with the engine itself.
class Engine {
public:
    static Engine& shared();

    void start() { started_ = true; }
    bool started() const { return started_; }

private:
    bool started_ = false;
};

} // namespace tw
