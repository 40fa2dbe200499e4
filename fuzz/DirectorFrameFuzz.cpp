// The director panel's stored place, as a hand-edited or damaged settings file may hold it:
// whatever the value, a place read from it puts the top strip of the panel on the visible frame
// of the display the value names.
#include "panel/Director.h"
#include "platform/Screens.h"
#include "Fuzzing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>

#include <cstdint>

using tw::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    // The value under "directorFrame" of a settings document.
    const QJsonDocument document = QJsonDocument::fromJson("{\"f\": " + text + "}");
    const QJsonValue stored = document.object().value(QStringLiteral("f"));
    static const std::vector<tw::DisplayRecord> displays = {
        {1, QStringLiteral("laptop"), {0, 0, 1440, 900}, {0, 25, 1440, 875}, 2, QStringLiteral("Laptop"), {}},
        {2, QStringLiteral("monitor"), {1440, -200, 1920, 1080}, {1440, -200, 1920, 1040}, 1, QStringLiteral("Monitor"), {}},
    };
    const std::optional<QPoint> at = tw::Director::savedPlace(stored, displays);
    if (!at) return 0;
    bool onOne = false;
    for (const tw::DisplayRecord& d : displays)
        if (d.visible.contains(QRectF(at->x(), at->y(), tw::Director::width, 40))) onOne = true;
    require(onOne);
    return 0;
}
