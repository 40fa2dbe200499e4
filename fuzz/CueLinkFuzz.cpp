// Cue links, as any program or web page may hand them to a second launch: a link names a cue in
// lower case or nothing, a name found runs the table's own action for that name and nothing
// else, and a link written for a name finds that name again.
#include "panel/Cue.h"
#include "shell/App.h"
#include "Fuzzing.h"

#include <QUrl>

#include <cstdint>

using tw::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString link = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // A table with the program's cue names whose actions only say who ran.
    static QString ran;
    static const tw::Cue::Table table = [] {
        tw::Cue::Table t;
        for (auto it = tw::Cue::names().constBegin(); it != tw::Cue::names().constEnd(); ++it)
            t.insert(it.key(), [name = it.key()] { ran = name; });
        return t;
    }();

    const std::optional<QString> name = tw::cueName(link);
    ran.clear();
    if (const tw::Cue::Action* action = tw::cueFor(table, link)) {
        require(name.has_value() && table.contains(*name));
        (*action)();
        require(ran == *name);
    } else {
        require(!name || !table.contains(*name));
    }
    if (!name) return 0;

    // Only a "lumvine" link whose host is "cue" (with a user or a port or not) names one.
    require(link.startsWith(QLatin1String("lumvine://")) && QUrl(link).host() == QLatin1String("cue"));
    require(*name == name->toLower());
    if (!name->isEmpty()) {
        const QString written = QStringLiteral("lumvine://cue/") + QString::fromLatin1(QUrl::toPercentEncoding(*name));
        require(tw::cueName(written) == name);
    }
    return 0;
}
