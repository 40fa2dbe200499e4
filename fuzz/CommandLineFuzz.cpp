// The words of the command line, for every mode: reading them picks the first mode that takes
// them, else the first unknown option, else an ordinary launch, and exactly the words that ask
// for a mode get an answer. Nothing is drawn, written or opened: the modes only read.
#include "cli/DockShot.h"
#include "cli/SceneRender.h"
#include "cli/Snapshot.h"
#include "cli/WelcomeRender.h"
#include "Fuzzing.h"


#include <cmath>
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
        // The modes that write a file (or a folder of them) take the word after their option as
        // its path; the checks and diagnostics write none.
        static const QStringList writeNone{"--selftest", "--cardtest", "--snowtest", "--strandtest",
                                           "--desktest", "--strandlive", "--windows", "--welcome-live"};
        if (!writeNone.contains(option)) require(at + 1 < words.size() && request.job.output == words[at + 1]);
        else require(request.job.output.isEmpty());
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

    // Every word as a number, as the scene's wait (read from the environment, as free as a word),
    // as a step of the welcome tour and as the seconds of its live window: never a number that is
    // not one, and each within its bounds.
    for (const QString& word : words) {
        const std::optional<double> number = tw::Snapshot::decimalNumber(word);
        require(!number || !std::isnan(*number));
        const double wait = tw::Snapshot::sceneSeconds(word);
        require(wait >= 0 && wait <= 600);
        // A whole number is only ever a sign and ASCII digits, and reads back as its own text.
        if (const std::optional<long long> whole = tw::Snapshot::integerNumber(word)) {
            require(!word.isEmpty());
            for (qsizetype i = 0; i < word.size(); ++i)
                require((word[i] >= u'0' && word[i] <= u'9') || (i == 0 && (word[i] == u'+' || word[i] == u'-')));
            QString digits = word;
            if (digits.startsWith(u'+')) digits.remove(0, 1);
            bool read = false;
            require(digits.toLongLong(&read) == *whole && read);
        }
        const int step = int(tw::Snapshot::welcomeStep(word));
        require(step >= 0 && step <= 6);
        const double seconds = tw::Snapshot::welcomeSeconds(word);
        require(seconds >= 0 && seconds <= 600);
    }

    const tw::DockShot::Choices choices = tw::DockShot::choices(words);
    require(choices.scale == 1 || choices.scale == 2);
    return 0;
}
