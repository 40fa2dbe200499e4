#include "cli/Snapshot.h"
#include "platform/x11/X11.h"
#include "shell/TindlewickApp.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    const bool mode = tw::Snapshot::asksForMode(arguments);
    const bool display = tw::x11::serverAnswers();
    if (arguments.contains(QStringLiteral("--cardtest"))) {
        // The card check drives a real card with synthetic events: never on the user's screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The decorations read X11 windows, so an ordinary launch runs on X11 (XWayland included);
        // a render or check mode with no display to reach draws offscreen.
        qputenv("QT_QPA_PLATFORM", mode && !display ? "offscreen" : "xcb");
    }
    if (!mode && !display && qgetenv("QT_QPA_PLATFORM") == "xcb") {
        // Let the final option check speak first, then say plainly why nothing starts.
        if (auto status = tw::Snapshot::runIfRequested(arguments)) return *status;
        const QByteArray named = qgetenv("DISPLAY");
        if (named.isEmpty())
            std::fprintf(stderr, "Tindlewick: no X11 display to decorate (DISPLAY is not set)\n");
        else
            std::fprintf(stderr, "Tindlewick: no X11 display to decorate (no X server answers at %s)\n", named.constData());
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tindlewick"));
    QApplication::setQuitOnLastWindowClosed(false);

    if (auto status = tw::Snapshot::runIfRequested(arguments)) {
        std::fflush(stdout);
        return *status;
    }

    return tw::runApplication(app, arguments);
}
