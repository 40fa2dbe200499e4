// The outdoor elf's command texts, as anyone on the user's session bus may send them: words are
// never empty and hold no space, a text over the bound gives none, and "drop" gives only finite
// numbers within its bounds.
#include "cabin/ElfOutCommand.h"
#include "Fuzzing.h"

#include <cmath>
#include <cstdint>

using tw::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace c = tw::elfcommand;
    // The first byte picks how the bytes become a text: UTF-8 as a sender would write it, or raw
    // UTF-16 units (lone surrogates and nulls included), as the bus could hand them over.
    if (size == 0) return 0;
    QString text;
    if (data[0] & 1)
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    else
        text = QString(reinterpret_cast<const QChar*>(data + 1), qsizetype((size - 1) / 2));

    const QStringList words = c::words(text);
    if (text.toUtf8().size() > c::maxBytes) {
        require(words.isEmpty());
    } else {
        // Every letter but the spaces, in order, and nothing else.
        require(words.join(QString()) == QString(text).remove(QLatin1Char(' ')));
    }
    for (const QString& w : words) {
        require(!w.isEmpty() && !w.contains(QLatin1Char(' ')));
        if (const auto n = c::number(w)) require(std::isfinite(*n));
    }

    if (const auto d = c::drop(words)) {
        require(words.size() >= 5);
        for (const double v : {d->x, d->y}) require(std::isfinite(v) && std::abs(v) <= c::maxPlace);
        for (const double v : {d->vx, d->vy, d->spin}) require(std::isfinite(v) && std::abs(v) <= c::maxSpeed);
    }
    // The command of the words: its kind is the first word's, and a drop carries the numbers
    // the words give; whatever is kept, at most one of each kind waits, in the order kept.
    if (const auto command = c::command(words)) {
        require(!words.isEmpty());
        require(command->kind != c::Kind::drop || c::drop(words).has_value());
        c::Heard heard;
        for (int i = 0; i < 3; ++i) heard.keep(*command);
        require(!heard.empty());
        const auto taken = heard.take();
        require(taken[0].has_value() && taken[0]->kind == command->kind);
        for (std::size_t i = 1; i < taken.size(); ++i) require(!taken[i].has_value());
        require(heard.empty());
    } else {
        require(words.isEmpty() || words.front() == QLatin1String("drop") ||
                (words.front() != QLatin1String("venture") && words.front() != QLatin1String("home") &&
                 words.front() != QLatin1String("dump")));
    }
    // A drop with any words after its own keeps what they are.
    QStringList asDrop = words;
    asDrop.prepend(QStringLiteral("drop"));
    if (const auto d = c::drop(asDrop))
        for (const double v : {d->x, d->y, d->vx, d->vy, d->spin}) require(std::isfinite(v));
    return 0;
}
