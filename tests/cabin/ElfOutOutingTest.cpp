// Whole outings: from the cabin's door over the made-up desktop and home again.
#include "ElfOutOutingRig.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

using test::ElfOuting;
using test::ElfOutRig;

TEST(ElfOutOuting, Probe) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        ElfOutRig rig;
        ElfOuting::desktop(rig);
        ElfOut& elf = rig.makeQuiet(seed);
        elf.view.reset();
        ElfOut::checkLog() = test::outputPath(QStringLiteral("elf-outing-%1.log").arg(seed));
        QFile::remove(*ElfOut::checkLog());
        ElfOuting outing;
        outing.run(rig);
        ElfOut::checkLog().reset();
        std::printf("seed %d: %zu visits, started %.1f turned %.1f ended %.1f replans %d bumps %d worst %.2f ms inside %d\n", int(seed), outing.visits.size(),
                    outing.started, outing.turnedHome - outing.started, outing.ended - outing.started, outing.replans, outing.sideBumps, outing.worstFrame * 1000,
                    outing.arrival ? int(outing.arrival->inside) : -1);
        for (auto& v : outing.visits) std::printf("  visit x %.1f reached %d on %s low %d\n", v.x, v.reached, v.on ? qPrintable(v.on->text()) : "nil", v.low);
        ElfOuting::draw(rig, outing, test::outputPath(QStringLiteral("elf-outing-%1.png").arg(seed)));
    }
}

} // namespace
} // namespace tw
