/*
 * Carries a signal from its handler to Qt's main loop through a pipe. The constructor sets up the
 * pipe, the notifier and writeEnd before it installs handlers, so an early signal already has
 * somewhere to go; the destructor undoes this in reverse.
 */
#include "platform/linux/QuitSignals.h"

#include "platform/linux/StoreFile.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tw {

namespace {

volatile sig_atomic_t writeEnd = -1;

void onSignal(int number) {
    // write() may change errno under the code that was interrupted.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    if (writeEnd >= 0) (void)!::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit) : quit_(std::move(quit)) {
    if (!quit_) quit_ = [] { QCoreApplication::quit(); };
    // On failure no handler is installed and the signals keep their dispositions. Non-blocking
    // ends keep the handler from stalling and let the loop in received() finish.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { received(); });
    writeEnd = pipe_[1];

    for (std::size_t i = 0; i < std::size(handled); ++i) {
        struct sigaction now {};
        if (::sigaction(handled[i], nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        caught_[i] = ::sigaction(handled[i], &action, &previous_[i]) == 0;
    }
}

QuitSignals::~QuitSignals() {
    for (std::size_t i = 0; i < std::size(handled); ++i)
        if (caught_[i]) ::sigaction(handled[i], &previous_[i], nullptr);
    writeEnd = -1;
    notifier_.reset();
    for (int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

void QuitSignals::received() {
    unsigned char bytes[64];
    // Emptying the pipe makes several waiting signals one quit.
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    StoreFile::flushAll();
    quit_();
}

} // namespace tw
