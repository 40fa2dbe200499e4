#pragma once

namespace tw {

class Defaults;

// The director panel. For now it only keeps whether it is open; the panel and its cues come with
// the director itself.
class Director {
public:
    explicit Director(Defaults& defaults);
    static Director& shared();

    // Reopens the panel when it was open when the program last ran ("directorOpen").
    void restore();
    void show() { open_ = true; }
    // Whether the panel exists yet: the button that opens it shows disabled until then.
    bool ready() const { return false; }
    bool open() const { return open_; }

private:
    Defaults& d;
    bool open_ = false;
};

} // namespace tw
