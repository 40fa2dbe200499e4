#pragma once

#include <csignal>
#include <functional>
#include <iterator>
#include <memory>

class QSocketNotifier;

namespace tw {

// SIGTERM, SIGINT and SIGHUP end the program in order: every store writes what it still holds,
// then the application quits. The handler itself only writes the signal's number to a pipe (all
// a signal handler may safely do); the main loop reads it and does the rest. A signal the
// program was started with ignored (SIGHUP under nohup, SIGINT for a background job) stays
// ignored. One at a time; the old dispositions come back when it is destroyed.
class QuitSignals {
public:
    // `quit` ends the application (QCoreApplication::quit unless given).
    explicit QuitSignals(std::function<void()> quit = {});
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    static constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

private:
    void received();

    std::function<void()> quit_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[std::size(handled)] = {};
    bool caught_[std::size(handled)] = {};
};

} // namespace tw
