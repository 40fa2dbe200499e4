#include "shell/App.h"

#include "engine/Engine.h"
#include "app/Prefs.h"
#include "cabin/Cabin.h"
#include "cabin/ElfOut.h"
#include "desk/DeskWidgets.h"
#include "elf/ElfChoices.h"
#include "elf/ElfStore.h"
#include "lights/Strands.h"
#include "panel/Director.h"
#include "panel/Updates.h"
#include "toys/RecordPlayer.h"
#include "toys/Snowman.h"
#include "tour/Demo.h"
#include "tour/Welcome.h"
#include "panel/SettingsPage.h"
#include "wallpapers/Wallpapers.h"

#include <QUrl>

namespace tw {

namespace {

const QLatin1String schemeAndSlashes("lumvine://");

// The host as the link writes it: QUrl folds scheme and host to lower case, and the link must
// match them exactly.
QStringView writtenHost(QStringView link) {
    QStringView authority = link.mid(schemeAndSlashes.size());
    const qsizetype end = [&] {
        for (qsizetype i = 0; i < authority.size(); ++i)
            if (authority[i] == u'/' || authority[i] == u'?' || authority[i] == u'#') return i;
        return authority.size();
    }();
    authority = authority.left(end);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) authority = authority.mid(at + 1);
    if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0) authority = authority.left(colon);
    return authority;
}

} // namespace

std::optional<QString> cueName(const QString& link) {
    if (!link.startsWith(schemeAndSlashes)) return std::nullopt;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("lumvine") || url.host() != QLatin1String("cue"))
        return std::nullopt;
    if (writtenHost(link) != QLatin1String("cue")) return std::nullopt;
    // The last component is cut from the encoded path and decoded afterwards, so an encoded
    // slash stays inside the name rather than starting a new component.
    const QStringList parts = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    // The path "/party/Let%2FSnow/" gives "let/snow". A link with no path gives an empty name, not
    // nothing, and cueFor() looks that up like any other.
    const QString last = parts.isEmpty() ? QString() : QUrl::fromPercentEncoding(parts.last().toUtf8());
    return last.toLower();
}

const Cue::Action* cueFor(const Cue::Table& cues, const QString& link) {
    const auto name = cueName(link);
    if (!name) return nullptr;
    const auto action = cues.constFind(*name);
    // An entry with an empty action counts as no cue. The pointer leads into the caller's table,
    // so it holds only while the table lives unchanged.
    return action != cues.constEnd() && *action ? &*action : nullptr;
}

AppDelegate::Parts AppDelegate::Parts::shared() {
    // Filled by position, so the order must follow the declaration of Parts; notes, clock and
    // advent share one type, and the compiler would not notice them swapped.
    return Parts{Engine::shared(),          Prefs::shared(),         Demo::shared(),       RecordPlayer::shared(),
                 Cabin::shared(),           Snowman::shared(),       DeskWidgets::notes(), DeskWidgets::clock(),
                 DeskWidgets::advent(),     Strands::shared(),       Welcome::shared(),    Wallpapers::shared(),
                 Updates::shared(),         Director::shared(),      Cue::names()};
}

AppDelegate::AppDelegate(Parts parts) : p(parts) {}

// A thing's own switch is needed in any case; the tour's desk stands in only for the enabled
// preference. With enabled false, desk true and wanted true the thing shows; with wanted false it
// is hidden whatever the others say.
template <class Thing>
void AppDelegate::wire(Published<bool>& own, Thing& thing) {
    // Every delivery calls the thing, unchanged results included: the things ignore a repeat.
    combineLatest(
        bag, [&thing](bool enabled, bool wanted, bool tourDesk) { thing.setVisible((enabled || tourDesk) && wanted); },
        p.prefs.enabled, own, p.demo.desk);
}

void AppDelegate::connectEngine() {
    Engine::Neighbours& n = p.engine.neighbours;
    Demo& demo = p.demo;
    n.tourActive = [&demo] { return demo.active(); };
    n.tourSnowing = [&demo] { return demo.snowing(); };
    // The tour's preview shows on the decorations: its start wakes a resting frame.
    Engine& engine = p.engine;
    bag.push_back(demo.willChange.subscribe([&engine] { engine.wake(); }));
    ElfOut::shared().joinEngine(p.engine);
    RecordPlayer& player = p.recordPlayer;
    n.recordCard = [&player](const std::vector<ScreenInfo>& screens) -> std::optional<Engine::Card> {
        const auto card = player.cardFrame(screens);
        if (!card) return std::nullopt;
        return Engine::Card{recordPlayerSurfaceID, card->frame, card->screen};
    };
    n.deskCards = [](const std::vector<ScreenInfo>& screens) {
        std::vector<Engine::Card> out;
        for (const DeskWidgets::CardEntry& c : DeskWidgets::frames(screens)) out.push_back({c.id, c.frame, c.screen});
        return out;
    };
    p.snowman.joinEngine(p.engine);
    Prefs& prefs = p.prefs;
    // Hiding goes through the preference, the same one wire() watches for the snowman, so the
    // stored choice and what is on screen stay together.
    p.snowman.hide = [&prefs] { prefs.snowman = false; };

    Cabin& cabin = p.cabin;
    n.cabinElfTarget = [&cabin](double h) { return cabin.elfTarget(h); };
    // The two Doing enums cross as plain numbers here and in cabinElfStart, so their values must
    // stay matched.
    n.cabinElfDoing = [&cabin] { return Engine::ElfDoing(int(cabin.life.doing)); };
    n.cabinElfAway = [&cabin] { return cabin.life.away; };
    n.cabinElfLast = [&cabin] { return cabin.life.last; };
    n.cabinElfStart = [&cabin](Engine::ElfDoing d, double now, double lasting) {
        cabin.life.start(ElfLife::Doing(int(d)), now, lasting);
    };
    n.cabinElfSay = [&cabin](const QString& line) { cabin.life.say(line); };

    // The plough's driver dresses as the elf, his look read when a plough is made.
    p.engine.snow.driverLook = [] {
        const ElfLook look = ElfStore::shared().look();
        return Snow::DriverLook{ElfChoices::at(ElfChoices::cloth, look.hatColor),
                                ElfChoices::at(ElfChoices::skins, look.skin)};
    };
}

void AppDelegate::applicationDidFinishLaunching() {
    connectEngine();
    p.engine.start();

    wire(p.prefs.recordPlayer, p.recordPlayer);
    wire(p.prefs.cabin, p.cabin);
    wire(p.prefs.snowman, p.snowman);
    wire(p.prefs.notes, p.notes);
    wire(p.prefs.clock, p.clock);
    wire(p.prefs.advent, p.advent);
    wire(p.strands.on, p.strands);

    Welcome& welcome = p.welcome;
    // Set whether or not the welcome shows now, so the settings page has a way to open it later.
    SettingsPage::showWelcome() = [&welcome] { welcome.show(); };
    if (!p.prefs.welcomed()) p.welcome.show();
    p.wallpapers.freshen();
    p.updates.start();
    p.director.restore();
}

void AppDelegate::open(const QStringList& links) {
    for (const QString& link : links)
        if (const Cue::Action* action = cueFor(p.cues, link)) (*action)();
}

} // namespace tw
