// The table of command-line modes, in the order they are tested. A subsystem adds its modes here
// when it is built.
#include "cli/MenuIconRender.h"
#include "cli/Snapshot.h"
#include "cli/WindowCheck.h"

namespace tw::Snapshot {

const std::vector<Mode>& modes() {
    static const std::vector<Mode> table{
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
    };
    return table;
}

} // namespace tw::Snapshot
