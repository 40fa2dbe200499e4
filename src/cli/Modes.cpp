// The table of command-line modes, in the order they are tested. A subsystem adds its modes here
// when it is built.
#include "app/RawEnum.h"
#include "cli/ArtSheet.h"
#include "cli/CabinRender.h"
#include "cli/CardCheck.h"
#include "cli/DeskCheck.h"
#include "cli/DirectorRender.h"
#include "cli/DockShot.h"
#include "cli/ElfSheet.h"
#include "cli/FigureRenders.h"
#include "cli/LightsSnapshot.h"
#include "cli/MenuIconRender.h"
#include "cli/RecordPlayerRender.h"
#include "cli/SceneRender.h"
#include "cli/Painting.h"
#include "cli/PanelRender.h"
#include "cli/SelfTest.h"
#include "cli/Snapshot.h"
#include "cli/SnowCheck.h"
#include "cli/SnowmenRender.h"
#include "cli/Sprites.h"
#include "cli/StrandCheck.h"
#include "cli/StrandLive.h"
#include "cli/StrandsRender.h"
#include "cli/StudioRender.h"
#include "cli/WidgetsRender.h"
#include "cli/WelcomeRender.h"
#include "cli/WindowCheck.h"

namespace tw::Snapshot {

const std::vector<Mode>& modes() {
    static const std::vector<Mode> table{
        {"--panel",
         [](const Args& a) -> std::optional<Job> {
             auto out = a.value(QStringLiteral("--panel"));
             if (!out) return std::nullopt;
             return Job{*out, [out = *out, dark = !a.has(QStringLiteral("--light")), twice = a.has(QStringLiteral("--2x"))] {
                            return renderPanel(out, dark, twice);
                        }};
         }},
        {"--dock",
         [](const Args& a) -> std::optional<Job> {
             // The path is the value, whatever it looks like; style, palette and look are read
             // from the whole list.
             auto out = a.value(QStringLiteral("--dock"));
             if (!out) return std::nullopt;
             return Job{*out, [list = a.list(), out = *out] { return DockShot::render(list, out); }};
         }},
        {"--widgets",
         [](const Args& a) -> std::optional<Job> {
             auto out = a.value(QStringLiteral("--widgets"));
             if (!out) return std::nullopt;
             return Job{*out, [out = *out, date = a.extra(QStringLiteral("--widgets")), twice = a.has(QStringLiteral("--2x"))] {
                            return widgets(out, date, twice);
                        }};
         }},
        {"--widget",
         [](const Args& a) -> std::optional<Job> {
             // The cover is the word after the path unless it is an option ("--idle" among them).
             auto out = a.value(QStringLiteral("--widget"));
             if (!out) return std::nullopt;
             return Job{*out, [out = *out, cover = a.extra(QStringLiteral("--widget")), idle = a.has(QStringLiteral("--idle")),
                               twice = a.has(QStringLiteral("--2x"))] { return renderWidget(out, cover, idle, twice); }};
         }},
        {"--welcome-live",
         [](const Args& a) -> std::optional<Job> {
             // The step is required; the seconds are the word after it, whatever it is.
             const auto i = a.indexOf(QStringLiteral("--welcome-live"));
             if (!i) return std::nullopt;
             const auto step = a.at(*i + 1);
             if (!step) return std::nullopt;
             return Job{QString(), [step = welcomeStep(step), seconds = welcomeSeconds(a.at(*i + 2))] {
                            return welcomeLive(step, seconds);
                        }};
         }},
        {"--director",
         [](const Args& a) -> std::optional<Job> {
             auto out = a.value(QStringLiteral("--director"));
             if (!out) return std::nullopt;
             return Job{*out, [out = *out, dark = a.has(QStringLiteral("--dark")), twice = a.has(QStringLiteral("--2x"))] {
                            return renderDirector(out, dark, twice);
                        }};
         }},
        {"--welcome",
         [](const Args& a) -> std::optional<Job> {
             // The step is the word after the path unless it is an option.
             auto out = a.value(QStringLiteral("--welcome"));
             if (!out) return std::nullopt;
             return Job{*out, [out = *out, step = welcomeStep(a.extra(QStringLiteral("--welcome"))),
                               dark = a.has(QStringLiteral("--dark")), twice = a.has(QStringLiteral("--2x"))] {
                            return renderWelcome(out, step, dark, twice);
                        }};
         }},
        {"--selftest",
         [](const Args& a) -> std::optional<Job> {
             if (!a.has(QStringLiteral("--selftest"))) return std::nullopt;
             return Job{QString(), [] {
                            QTextStream out(stdout);
                            return selfTest(out);
                        }};
         }},
        {"--sprites",
         [](const Args& a) -> std::optional<Job> {
             auto folder = a.value(QStringLiteral("--sprites"));
             if (!folder) return std::nullopt;
             return Job{*folder, [folder = *folder] {
                            QTextStream out(stdout);
                            return sprites(folder, out);
                        }};
         }},
        {"--cabin",
         [](const Args& a) -> std::optional<Job> {
             auto out = a.value(QStringLiteral("--cabin"));
             if (!out) return std::nullopt;
             return Job{*out, [out = *out, twice = a.has(QStringLiteral("--2x"))] { return cabin(out, twice); }};
         }},
        {"--studio",
         [](const Args& a) -> std::optional<Job> {
             auto out = a.value(QStringLiteral("--studio"));
             if (!out) return std::nullopt;
             // The page is the argument after the path, spelled exactly as a page's raw value
             // ("Face", "Hair", ...); any other text, or none, gives the first page.
             const auto named = a.extra(QStringLiteral("--studio"));
             const auto page = named ? fromRaw<ElfStudioView::Page>(*named) : std::nullopt;
             return Job{*out, [out = *out, page = page.value_or(ElfStudioView::Page::face),
                               dark = a.has(QStringLiteral("--dark")), twice = a.has(QStringLiteral("--2x"))] {
                            return renderStudio(out, page, dark, twice);
                        }};
         }},
        {"--carried",
         [](const Args& a) -> std::optional<Job> {
             auto out = a.value(QStringLiteral("--carried"));
             if (!out) return std::nullopt;
             return Job{*out, [out = *out, twice = a.has(QStringLiteral("--2x"))] { return carried(out, twice); }};
         }},
        {"--elf",
         [](const Args& a) -> std::optional<Job> {
             auto out = a.value(QStringLiteral("--elf"));
             if (!out) return std::nullopt;
             return Job{*out, [out = *out, twice = a.has(QStringLiteral("--2x"))] { return elves(out, twice); }};
         }},
        {"--santa",
         [](const Args& a) -> std::optional<Job> {
             auto out = a.value(QStringLiteral("--santa"));
             if (!out) return std::nullopt;
             return Job{*out, [out = *out] {
                            QTextStream text(stdout);
                            return santa(out, text);
                        }};
         }},
        {"--art",
         [](const Args& a) -> std::optional<Job> {
             // The group is the word after the path unless it is an option; it only ever selects
             // among the sheet's own groups.
             auto out = a.value(QStringLiteral("--art"));
             if (!out) return std::nullopt;
             const auto group = a.extra(QStringLiteral("--art"));
             return Job{*out, [out = *out, group] { return artSheet(out, group); }, group ? QStringList{*group} : QStringList{}};
         }},
        {"--cardtest",
         [](const Args& a) -> std::optional<Job> {
             if (!a.has(QStringLiteral("--cardtest"))) return std::nullopt;
             return Job{QString(), [] {
                            QTextStream out(stdout);
                            return cardTest(out);
                        }};
         }},
        {"--snowtest",
         [](const Args& a) -> std::optional<Job> {
             if (!a.has(QStringLiteral("--snowtest"))) return std::nullopt;
             // Status 1 when a check failed, as the other checks end.
             return Job{QString(), [] { return snowTest(); }};
         }},
        {"--strandtest",
         [](const Args& a) -> std::optional<Job> {
             if (!a.has(QStringLiteral("--strandtest"))) return std::nullopt;
             return Job{QString(), [] {
                            QTextStream out(stdout);
                            return strandTest(out);
                        }};
         }},
        {"--desktest",
         [](const Args& a) -> std::optional<Job> {
             if (!a.has(QStringLiteral("--desktest"))) return std::nullopt;
             return Job{QString(), [] {
                            QTextStream out(stdout);
                            return deskTest(out);
                        }};
         }},
        {"--strandlive",
         [](const Args& a) -> std::optional<Job> {
             // The seconds are the word right after the flag, whatever it is.
             const auto i = a.indexOf(QStringLiteral("--strandlive"));
             if (!i) return std::nullopt;
             return Job{QString(), [seconds = liveSeconds(a.at(*i + 1))] {
                            QTextStream out(stdout);
                            return strandLive(seconds, out);
                        }};
         }},
        {"--strands",
         [](const Args& a) -> std::optional<Job> {
             auto i = a.indexOf(QStringLiteral("--strands"));
             if (!i) return std::nullopt;
             auto out = a.at(*i + 1);
             if (!out) return std::nullopt;
             const bool editing = a.at(*i + 2) == QStringLiteral("editing");
             return Job{*out, [out = *out, editing, twice = a.has(QStringLiteral("--2x"))] {
                            return renderStrands(out, editing, twice);
                        }};
         }},
        {"--windows",
         [](const Args& a) -> std::optional<Job> {
             if (!a.has(QStringLiteral("--windows"))) return std::nullopt;
             return Job{QString(), [] {
                            checkWindows();
                            return 0;
                        }};
         }},
        {"--fit",
         [](const Args& a) -> std::optional<Job> {
             // Read by position: the output, the painting, the width and the height, all four
             // required, the two sizes decimal numbers (whether they make a size is the
             // preparation's to say).
             auto i = a.indexOf(QStringLiteral("--fit"));
             if (!i || !a.at(*i + 4)) return std::nullopt;
             bool wide = false, high = false;
             const double width = a.at(*i + 3)->toDouble(&wide), height = a.at(*i + 4)->toDouble(&high);
             if (!wide || !high) return std::nullopt;
             return Job{*a.at(*i + 1), [out = *a.at(*i + 1), id = *a.at(*i + 2), width, height] { return fit(out, id, width, height); }};
         }},
        {"--snowman",
         [](const Args& a) -> std::optional<Job> {
             auto out = a.value(QStringLiteral("--snowman"));
             if (!out) return std::nullopt;
             return Job{*out, [out = *out] { return renderSnowmen(out); }};
         }},
        {"--scene",
         [](const Args& a) -> std::optional<Job> {
             // Read by position: the output, then the amount and the depth as they stand; an
             // amount that names none is snowy, a depth that is no number 0.9.
             auto i = a.indexOf(QStringLiteral("--scene"));
             if (!i) return std::nullopt;
             auto out = a.at(*i + 1);
             if (!out) return std::nullopt;
             const auto named = a.at(*i + 2);
             const SnowAmount amount = (named ? fromRaw<SnowAmount>(*named) : std::nullopt).value_or(SnowAmount::snowy);
             const auto given = a.at(*i + 3);
             const double depth = (given ? decimalNumber(*given) : std::nullopt).value_or(0.9);
             return Job{*out, [out = *out, amount, depth] { return scene(out, amount, depth); },
                        {rawValue(amount), QString::number(depth)}};
         }},
        {"--menuicon",
         [](const Args& a) -> std::optional<Job> {
             auto out = a.value(QStringLiteral("--menuicon"));
             if (!out) return std::nullopt;
             return Job{*out, [out = *out, twice = a.has(QStringLiteral("--2x"))] { return renderMenuIcon(out, twice); }};
         }},
        {"--snapshot",
         [](const Args& a) -> std::optional<Job> {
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
             return Job{*out, [out = *out, style = pick(*i + 2, BulbStyle::classic), drape = pick(*i + 3, Drape::drape),
                               palette = pick(*i + 4, Palette::classic)] { return renderLights(out, style, drape, palette); }};
         }},
    };
    return table;
}

} // namespace tw::Snapshot
