// The table of command-line modes, in the order they are tested. A subsystem adds its modes here
// when it is built.
#include "app/RawEnum.h"
#include "cli/DockShot.h"
#include "cli/ElfSheet.h"
#include "cli/LightsSnapshot.h"
#include "cli/MenuIconRender.h"
#include "cli/Snapshot.h"
#include "cli/StudioRender.h"
#include "cli/WindowCheck.h"

namespace tw::Snapshot {

const std::vector<Mode>& modes() {
    static const std::vector<Mode> table{
        {"--dock",
         [](const Args& a) -> std::optional<int> {
             // The path is the value, whatever it looks like; style, palette and look are read
             // from the whole list.
             auto out = a.value(QStringLiteral("--dock"));
             if (!out) return std::nullopt;
             return DockShot::render(a.list(), *out);
         }},
        {"--studio",
         [](const Args& a) -> std::optional<int> {
             auto out = a.value(QStringLiteral("--studio"));
             if (!out) return std::nullopt;
             // The page is the argument after the path, spelled exactly as a page's raw value
             // ("Face", "Hair", ...); any other text, or none, gives the first page.
             const auto named = a.extra(QStringLiteral("--studio"));
             const auto page = named ? fromRaw<ElfStudioView::Page>(*named) : std::nullopt;
             return renderStudio(*out, page.value_or(ElfStudioView::Page::face), a.has(QStringLiteral("--dark")),
                                 a.has(QStringLiteral("--2x")));
         }},
        {"--elf",
         [](const Args& a) -> std::optional<int> {
             auto out = a.value(QStringLiteral("--elf"));
             if (!out) return std::nullopt;
             return elves(*out, a.has(QStringLiteral("--2x")));
         }},
        {"--windows",
         [](const Args& a) -> std::optional<int> {
             if (!a.has(QStringLiteral("--windows"))) return std::nullopt;
             checkWindows();
             return 0;
         }},
        {"--menuicon",
         [](const Args& a) -> std::optional<int> {
             auto out = a.value(QStringLiteral("--menuicon"));
             if (!out) return std::nullopt;
             return renderMenuIcon(*out, a.has(QStringLiteral("--2x")));
         }},
        {"--snapshot",
         [](const Args& a) -> std::optional<int> {
             // Read by position: the output, then style, drape and palette as they stand; a
             // value that is missing or names nothing (one beginning with "--" included) falls
             // back to its default.
             auto i = a.indexOf(QStringLiteral("--snapshot"));
             if (!i) return std::nullopt;
             auto out = a.at(*i + 1);
             if (!out) return std::nullopt;
             auto pick = [&](qsizetype at, auto fallback) {
                 auto text = a.at(at);
                 if (!text) return fallback;
                 return fromRaw<decltype(fallback)>(*text).value_or(fallback);
             };
             return renderLights(*out, pick(*i + 2, BulbStyle::classic), pick(*i + 3, Drape::drape),
                                 pick(*i + 4, Palette::classic));
         }},
    };
    return table;
}

} // namespace tw::Snapshot
