#pragma once
// The strand editor's tests share this: an editor of a store on the in-memory platform, two
// displays side by side (11: 1440 by 900, 12: 1280 by 1024), the pointer on the second.
#include "app/Prefs.h"
#include "lights/StrandEditor.h"
#include "lights/Strands.h"
#include "lights/StrandsPlatform.h"
#include "platform/memory/Memory.h"
#include "support/TestPlatform.h"

#include <QTemporaryDir>

#include <limits>

#include <memory>
#include <vector>

namespace tw::test {

inline constexpr double notNumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double infinite = std::numeric_limits<double>::infinity();
inline const QSizeF screen(1440, 900);

inline QUuid uuid(int n) { return QUuid(QStringLiteral("{%1-0000-0000-0000-000000000000}").arg(n, 8, 10, QLatin1Char('0'))); }

inline Strand strand(int n, std::vector<QPointF> points, const QString& display = QStringLiteral("K")) {
    return Strand{uuid(n), display, std::move(points), 0.4, QStringLiteral("classic"), QStringLiteral("classic")};
}

inline DisplayRecord display(std::uint32_t number, QRectF frame) {
    DisplayRecord d;
    d.number = number;
    d.frame = frame;
    d.visible = frame;
    return d;
}

// What the editor shows, as a test sees it: which display each surface was made for, whether it
// takes the keys, and how often it was brought forward.
struct Shown {
    struct Entry {
        std::uint32_t display;
        bool key;
        int forwards = 0;
    };
    std::vector<std::shared_ptr<Entry>> panels, bars;

    StrandEditor::MakeSurface maker(std::vector<std::shared_ptr<Entry>>& into) {
        struct Surface : StrandEditor::Surface {
            std::shared_ptr<Entry> entry;
            void forward() override { ++entry->forwards; }
        };
        return [&into](const ScreenInfo& s, bool key) {
            auto surface = std::make_unique<Surface>();
            surface->entry = std::make_shared<Entry>(Entry{s.id, key});
            into.push_back(surface->entry);
            return surface;
        };
    }
};

struct Rig : StrandsPlatform {
    MemoryPointer pointer;
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Strands> store;
    std::unique_ptr<StrandEditor> editor;
    Shown shown;

    explicit Rig(std::vector<Strand> list = {}) {
        defaults.set("prefsVersion", 2);
        defaults.set("strandsOn", false);
        screens.records = {display(11, QRectF(0, 0, 1440, 900)), display(12, QRectF(1440, 0, 1280, 1024))};
        pointer.state.position = QPointF(2000, 500);
        prefs = std::make_unique<Prefs>(defaults, login);
        store = std::make_unique<Strands>(Strands::Parts{*prefs, defaults, folder.filePath("strands.json"), queue, screens,
                                                         windowList, clock});
        store->all = std::move(list);
        queue.runPending();
        editor = std::make_unique<StrandEditor>(StrandEditor::Parts{*store, screens, pointer});
        editor->makePanel = shown.maker(shown.panels);
        editor->makeBar = shown.maker(shown.bars);
        defaults.writes = 0;
    }
    const std::vector<Strand>& list() const { return store->all(); }
};


} // namespace tw::test
