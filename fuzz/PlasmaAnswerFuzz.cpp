// What a program owning the Plasma shell's bus name may answer to the reading script: the
// containments read from it are bounded (count, ids unique, screens and geometry in range, texts
// short), every one is given a display, and writing their images back into a script gives a
// literal that holds exactly them.
#include "Fuzzing.h"
#include "platform/linux/PlasmaScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <set>

using tw::fuzz::require;
using namespace tw::PlasmaScript;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<Containment> read = parse(answer);
    require(read.size() <= std::size_t(maxContainments));
    std::set<int> ids;
    std::vector<Write> writes;
    for (const Containment& c : read) {
        require(ids.insert(c.id).second && c.id >= 0);
        require(c.screen >= -1 && c.screen <= 1024);
        require(c.image.size() <= maxText && c.plugin.size() <= maxText);
        const QRectF g = c.geometry;
        require(std::isfinite(g.x()) && std::isfinite(g.y()) && g.width() >= 0 && g.height() >= 0);
        require(!c.fill || (*c.fill >= 0 && *c.fill <= 100));
        writes.push_back({c.id, c.image, c.fill});
    }
    const std::vector<std::size_t> owners = assign(read, {QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024)});
    require(owners.size() == read.size());
    for (std::size_t o : owners) require(o < 2);
    // The images, whatever they hold, come back out of the script's literal unchanged.
    const QString script = writeScript(writes);
    const QRegularExpression line(QStringLiteral("^var wanted = (.*);$"), QRegularExpression::MultilineOption);
    const QJsonArray wanted = QJsonDocument::fromJson(line.match(script).captured(1).toUtf8()).array();
    require(std::size_t(wanted.size()) == writes.size());
    for (std::size_t i = 0; i < writes.size(); ++i) require(wanted[qsizetype(i)].toObject().value("image").toString() == writes[i].image);
    return 0;
}
