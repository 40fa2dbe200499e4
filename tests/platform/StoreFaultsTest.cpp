// Every store meets the same faults of its file the same way: content it cannot take (damaged,
// or too large) is moved aside and a fresh file follows; what cannot be opened or is no plain
// file is left as it is, with one log line, and nothing is written over it this run. The elf's
// and the snowman's keys live in the settings and share the settings file's fate.
#include "app/L10n.h"
#include "app/Prefs.h"
#include "desk/NotesStore.h"
#include "elf/ElfStore.h"
#include "lights/Strands.h"
#include "lights/StrandsPlatform.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/memory/Memory.h"
#include "support/TestPlatform.h"
#include "toys/Snowman.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tw;

namespace {

// One store over a file: made (it reads the file), changed as the user would, and flushed.
struct StoreUse {
    const char* name;
    const char* file;  // its name in the folder
    qint64 cap;
    QByteArray sound;  // content it reads as it is
    std::function<void(const QString& path)> run;
};

// What stands at a path: its kind, and the bytes of a plain file or the target of a link.
struct Standing {
    mode_t kind = 0;
    QByteArray content;
    bool operator==(const Standing&) const = default;
};

std::optional<Standing> standing(const QString& path) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0) return std::nullopt;
    Standing s{st.st_mode & S_IFMT, {}};
    if (S_ISREG(st.st_mode)) s.content = test::readAll(path);
    if (S_ISLNK(st.st_mode)) s.content = QFile::encodeName(QFile::symLinkTarget(path));
    return s;
}

// Root may read any file whatever its permissions: a root run meets a file it may not read as
// "nobody", the effective ids only, taken back when this ends. Everyone may work in `folder`.
class WithoutRoot {
public:
    explicit WithoutRoot(const QString& folder) {
        if (::geteuid() != 0) return;
        ::chmod(QFile::encodeName(folder).constData(), 0777);
        root_ = true;
        gid_ = ::getegid();
        ok_ = ::setegid(nobody) == 0 && ::seteuid(nobody) == 0;
    }
    ~WithoutRoot() {
        if (!root_) return;
        (void)::seteuid(0);
        (void)::setegid(gid_);
    }
    // False when a root run could not leave root.
    bool ok() const { return ok_; }

private:
    static constexpr uid_t nobody = 65534;
    bool root_ = false;
    gid_t gid_ = 0;
    bool ok_ = true;
};

struct Fault {
    const char* name;
    std::function<void(const QString& path, const StoreUse& store)> make;
    bool damaged; // moved aside; else held back
};

} // namespace

TEST(StoreFaults, DamagedContentIsMovedAsideAndAFileThatCannotBeOpenedIsHeldBackInEveryStore) {
    ElfLook holly;
    holly.name = "Holly";
    const QByteArray settings = R"({"snow": true, "snowmanHat": 1})";
    auto onSettings = [](std::function<void(Defaults&)> change) {
        return [change](const QString& path) {
            ManualClock clock;
            ManualQueue queue{clock};
            JsonFileDefaults d(path, queue);
            change(d);
            d.flush();
        };
    };
    const StoreUse stores[] = {
        {"settings", "settings.json", StoreFile::defaultCap, settings,
         onSettings([](Defaults& d) { d.set("snow", false); })},
        {"the elf's look", "settings.json", StoreFile::defaultCap, settings,
         onSettings([&](Defaults& d) { ElfStore(d).look = holly; })},
        {"the snowman", "settings.json", StoreFile::defaultCap, settings,
         onSettings([](Defaults& d) { Snowman(d).nextHat(); })},
        {"strands", "strands.json", StoreFile::defaultCap, "[]",
         [](const QString& path) {
             test::StrandsPlatform rig;
             rig.defaults.set("prefsVersion", 2);
             Prefs prefs(rig.defaults, rig.login);
             Strands s(Strands::Parts{prefs, rig.defaults, path, rig.queue, rig.screens, rig.windowList, rig.clock});
             s.all = std::vector<Strand>{
                 Strand{QUuid::createUuid(), "1", {{0.1, 0.2}, {0.9, 0.2}}, 0.4, "classic", "classic"}};
             s.flush();
         }},
        {"notes", "notes.json", NotesStore::cap, R"({"notesTitle":"Mine"})",
         [](const QString& path) {
             ManualClock clock;
             ManualQueue queue{clock};
             MemoryDefaults memory;
             Lang lang{memory, [] { return QStringList{"en"}; }};
             NotesStore s(path, lang, queue);
             s.add("Skate");
             s.flush();
         }},
    };
    const Fault faults[] = {
        {"damaged content", [](const QString& path, const StoreUse&) { test::writeFile(path, "\x01\x02garbage{"); }, true},
        {"larger than the cap",
         [](const QString& path, const StoreUse& s) { test::writeFile(path, QByteArray(s.cap + 1, ' ')); }, true},
        {"no read permission",
         [](const QString& path, const StoreUse& s) {
             test::writeFile(path, s.sound);
             ::chmod(QFile::encodeName(path).constData(), 0);
         },
         false},
        {"a folder", [](const QString& path, const StoreUse&) { QDir().mkpath(path + "/inside"); }, false},
        {"a pipe", [](const QString& path, const StoreUse&) { ::mkfifo(QFile::encodeName(path).constData(), 0666); },
         false},
        {"a link to itself",
         [](const QString& path, const StoreUse&) {
             ::symlink(QFile::encodeName(path).constData(), QFile::encodeName(path).constData());
         },
         false},
        {"a link to a device",
         [](const QString& path, const StoreUse&) { ::symlink("/dev/zero", QFile::encodeName(path).constData()); }, false},
    };
    auto& log = test::sharedPlatform().log;
    for (const StoreUse& store : stores) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(store.name) + ", " + fault.name);
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString path = dir.filePath(store.file);
            fault.make(path, store);
            const std::optional<Standing> before = standing(path);
            ASSERT_TRUE(before);
            log.lines.clear();
            {
                WithoutRoot user(dir.path());
                ASSERT_TRUE(user.ok()) << "could not act as another user";
                store.run(path);
            }

            const QStringList aside = QDir(dir.path()).entryList({QString(store.file) + ".unreadable-*"},
                                                                QDir::AllEntries | QDir::System | QDir::Hidden);
            const bool left = standing(path) == before;
            const bool setAside = aside.size() == 1 && standing(dir.filePath(aside.value(0))) == before;
            const bool heldBack = log.lines.size() == 1 && log.lines[0].contains("left as it is");
            EXPECT_EQ(left, !fault.damaged) << "what stood at the path is left as it was";
            EXPECT_EQ(setAside, fault.damaged) << QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).join(' ').toStdString();
            EXPECT_EQ(heldBack, !fault.damaged) << log.lines.join('\n').toStdString();
            ASSERT_EQ(log.lines.size(), 1) << log.lines.join('\n').toStdString();
            EXPECT_TRUE(log.lines[0].contains(path)) << log.lines[0].toStdString();
            if (fault.damaged) {
                // A fresh file with the change follows the one kept aside.
                const std::optional<Standing> now = standing(path);
                ASSERT_TRUE(now);
                EXPECT_EQ(now->kind, S_IFREG);
                EXPECT_NE(now->content, before->content);
            }
            // Nothing half-written is left beside it either.
            EXPECT_TRUE(QDir(dir.path()).entryList({QString(store.file) + ".saving-*"}, QDir::AllEntries | QDir::System).isEmpty());
            ::chmod(QFile::encodeName(path).constData(), 0600);
        }
    }
}
