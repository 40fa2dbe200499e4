// The words of the command line, for every mode: reading them picks the first mode that takes
// them, else the first unknown option, else an ordinary launch, and exactly the words that ask
// for a mode get an answer. Nothing is drawn, written or opened: the modes only read.
#include "cli/DockShot.h"
#include "cli/Snapshot.h"
#include "cli/WelcomeRender.h"
#include "Fuzzing.h"


#include <cstdint>

using tw::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The words are the input split at zero bytes, after the program's own path.
    QStringList words{QStringLiteral("tindlewick")};
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            words << QString::fromUtf8(reinterpret_cast<const char*>(data + start), qsizetype(i - start));
            start = i + 1;
        }
    }

    const tw::Snapshot::Request request = tw::Snapshot::readArguments(words);
    const bool asks = tw::Snapshot::asksForMode(words);
    if (request.mode) {
        require(!request.unknown);
        const QString option = QString::fromLatin1(request.mode->option);
        const qsizetype at = words.indexOf(option);
        require(at >= 1);
        require(bool(request.job.run));
        // The modes that write a file take the word after their option as its path.
        if (!request.job.output.isEmpty()) require(at + 1 < words.size() && request.job.output == words[at + 1]);
        // No mode before it in the table would have taken the words.
        for (const tw::Snapshot::Mode& m : tw::Snapshot::modes()) {
            if (&m == request.mode) break;
            require(!m.read(tw::Snapshot::Args(words)));
        }
    } else if (request.unknown) {
        require(request.unknown->startsWith(QLatin1String("--")));
        require(words.indexOf(*request.unknown) >= 1);
    }
    require(asks == (request.mode || request.unknown));

    // Every word is a step of the welcome tour (the first unless it names one) and a bounded
    // number of seconds for its live window.
    for (const QString& word : words) {
        const int step = int(tw::Snapshot::welcomeStep(word));
        require(step >= 0 && step <= 6);
        const double seconds = tw::Snapshot::welcomeSeconds(word);
        require(seconds >= 0 && seconds <= 600);
    }

    const tw::DockShot::Choices choices = tw::DockShot::choices(words);
    require(choices.scale == 1 || choices.scale == 2);
    return 0;
}
