/*
 * Holds the to-do title and list in memory and keeps them in step with a JSON file and the
 * program's language. The constructor fills both with defaults, lets load replace them with what
 * the file holds, and only then attaches the change callbacks. After that, an assignment to either
 * field runs changedTitle or changedItems, which mark that part as the user's and ask for a save;
 * the file gets its bytes from a callback built on encode. A language change comes in through the
 * queue and rewrites just the parts not yet marked, with relabeling_ raised so that its own
 * assignments do not count as edits.
 */
#include "desk/NotesStore.h"

#include "platform/MainQueue.h"
#include "platform/linux/StoreFile.h"
#include "platform/linux/StoreJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

namespace tw {
namespace {

const QString defaultTitle = QStringLiteral("Before the 24th");

// A UUID in its canonical 36-character form, of either case.
bool canonicalUuid(const QString& text) {
    // The anchors make the whole string match, so a braced id, which QUuid::fromString would
    // accept, is refused here.
    static const QRegularExpression form(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return form.match(text).hasMatch();
}

// A JSON string literal for `text`, quotes included.
QByteArray quoted(const QString& text) {
    // QJsonDocument takes only an array or object at the top, so the text travels in a one-element
    // array and the brackets are cut off: ["a"] becomes "a" with its quotes.
    const QByteArray inArray = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return inArray.mid(1, inArray.size() - 2);
}

} // namespace

bool NotesStore::scratch = false;
bool NotesStore::readOnly = false;

NotesStore::NotesStore(QString path, Lang& lang, MainQueue& queue, Mode mode)
    : lang_(lang), queue_(queue), mode_(mode), self_(std::make_shared<NotesStore*>(this)) {
    title.setWillChange(&willChange);
    items.setWillChange(&willChange);
    // In scratch mode file_ stays null; load and flush test for that, and save returns before
    // reaching it.
    if (mode_ != Mode::scratch) file_ = std::make_unique<StoreFile>(std::move(path), QStringLiteral("notes"), queue_, cap);
    if (file_)
        file_->setContents([this] {
            // A part the user has not changed is left out, so the next start shows it again in the
            // language of that run. With just the title changed, the file holds "notesTitle" and
            // no "notes".
            return encode(userTitle_ ? std::optional<QString>(title()) : std::nullopt,
                          userNotes_ ? std::optional<std::vector<Item>>(items()) : std::nullopt);
        });
    load();
    // Attached after load, so filling the fields from the file cannot mark defaults as the user's
    // or start a save.
    title.didSet = [this](const QString&) { changedTitle(); };
    items.didSet = [this](const std::vector<Item>& old) { changedItems(old); };

    // The language announces a change before it is in force: the hop lets the relabelling read
    // the new one.
    std::weak_ptr<NotesStore*> weak = self_;
    // The queued call may run after the store is gone. It holds just a weak pointer to self_,
    // whose lock then fails, and nothing happens.
    languageWatch_ = lang_.willChange.subscribe([weak, &queue] {
        queue.async([weak] {
            if (auto self = weak.lock()) (*self)->followLanguage();
        });
    });
}

// Defined here because the unique_ptr needs the complete StoreFile type to delete it.
NotesStore::~NotesStore() = default;

NotesStore& NotesStore::shared() {
    // Both flags are read once, at the first call; setting them later changes nothing. Scratch
    // wins if both are set.
    static NotesStore store(standardPath(), Lang::shared(), MainQueue::shared(),
                            scratch ? Mode::scratch : readOnly ? Mode::readOnly : Mode::normal);
    return store;
}

QString NotesStore::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tindlewick/notes.json");
}

int NotesStore::graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() != -1) ++n;
    return n;
}

QString NotesStore::firstGraphemes(const QString& text, int count) {
    if (count <= 0) return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // Text that runs out before the count is returned whole: "abc" with 5 meets -1 at the fourth
    // step, while with 2 it stops at end 2 and gives "ab".
    for (int n = 0; n < count; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) return text;
        end = next;
    }
    return text.left(end);
}

// The order matters: followLanguage pairs these with the current notes by index.
std::vector<NotesStore::Item> NotesStore::starters(Language language) {
    return {
        {QUuid::createUuid(), localized(QStringLiteral("Wrap the presents"), language), true},
        {QUuid::createUuid(), localized(QStringLiteral("Bake cookies"), language), false},
        {QUuid::createUuid(), localized(QStringLiteral("Call grandma"), language), false},
    };
}

NotesStore::Document NotesStore::decode(const QByteArray& bytes) {
    Document d;
    QString error;
    const QJsonDocument doc = StoreJson::parse(bytes, &error);
    if (doc.isNull()) {
        d.why = error;
        return d;
    }
    if (!doc.isObject()) {
        d.why = QStringLiteral("the document is not an object");
        return d;
    }
    d.readable = true;
    const QJsonObject o = doc.object();
    if (o.contains(QStringLiteral("notesTitle"))) {
        d.titleKey = true;
        const QJsonValue t = o.value(QStringLiteral("notesTitle"));
        if (t.isString()) d.title = t.toString();
    }
    if (!o.contains(QStringLiteral("notes"))) return d;
    d.notesKey = true;
    const QJsonValue list = o.value(QStringLiteral("notes"));
    if (!list.isArray()) return d;
    std::vector<Item> notes;
    for (const QJsonValue& v : list.toArray()) {
        // One malformed object gives up the whole list: notes stays empty while notesKey is set,
        // which load takes as a list to keep aside. An empty array is different, a valid list of
        // no notes.
        if (!v.isObject()) return d;
        const QJsonObject n = v.toObject();
        const QJsonValue id = n.value(QStringLiteral("id")), text = n.value(QStringLiteral("text")),
                         done = n.value(QStringLiteral("done"));
        if (!id.isString() || !canonicalUuid(id.toString()) || !text.isString() || !done.isBool()) return d;
        // Every object must be whole, but only the first few are kept.
        if (notes.size() == maxNotes) {
            d.cut = true;
            continue;
        }
        QString kept = text.toString();
        if (kept.size() > maxLength) { // a grapheme is at least one UTF-16 unit
            const QString shorter = firstGraphemes(kept, maxLength);
            // More than 60 units need not be more than 60 characters: 40 emoji of two units each
            // make 80 units, come back whole and do not count as cut.
            if (shorter.size() != kept.size()) d.cut = true;
            kept = shorter;
        }
        notes.push_back({QUuid::fromString(id.toString()), kept, done.toBool()});
    }
    d.notes = std::move(notes);
    return d;
}

// The objects are put together by hand because QJsonObject sorts its keys, which would put "done"
// before "id". With neither part given the result is {}.
QByteArray NotesStore::encode(const std::optional<QString>& title, const std::optional<std::vector<Item>>& notes) {
    QByteArray out = "{";
    if (title) out += "\"notesTitle\":" + quoted(*title);
    if (notes) {
        if (title) out += ',';
        out += "\"notes\":[";
        for (std::size_t i = 0; i < notes->size(); ++i) {
            const Item& n = (*notes)[i];
            if (i) out += ',';
            out += "{\"id\":\"" + n.id.toString(QUuid::WithoutBraces).toUpper().toLatin1() + "\",\"text\":" + quoted(n.text) +
                   ",\"done\":" + (n.done ? "true" : "false") + '}';
        }
        out += ']';
    }
    out += '}';
    return out;
}

void NotesStore::load() {
    const Language language = lang_.current();
    // The defaults go in first, so every early return below leaves a usable title and list.
    title.setQuietly(localized(defaultTitle, language));
    items.setQuietly(starters(language));
    if (!file_) return;
    const bool writes = mode_ == Mode::normal;

    const StoreFile::Reading reading = file_->read();
    if (reading.kind == StoreFile::Reading::Kind::absent) return;
    if (reading.kind == StoreFile::Reading::Kind::unreadable) {
        if (writes) file_->refuse(reading);
        return;
    }
    const Document d = decode(reading.bytes);
    if (!d.readable) {
        // A file that is unreadable as a whole is set aside at once; one with a single bad part
        // waits in keepAside_ until the first save.
        if (writes) file_->setAside(d.why);
        return;
    }
    if (d.title) {
        title.setQuietly(*d.title);
        userTitle_ = true;
    } else if (d.titleKey) {
        keepAside_ = QStringLiteral("the title is not a text");
    }
    if (d.notes) {
        items.setQuietly(*d.notes);
        userNotes_ = true;
        if (d.cut) keepAside_ = QStringLiteral("more than %1 notes, or a note longer than %2 characters").arg(maxNotes).arg(maxLength);
    } else if (d.notesKey) {
        // The user had a list, unreadable now: the starters stand in, but as the user's list, so
        // a language change does not pretend it was never changed.
        userNotes_ = true;
        keepAside_ = QStringLiteral("the notes are not a list of whole notes");
    }
    if (!writes) keepAside_.reset();
}

void NotesStore::changedTitle() {
    if (mode_ == Mode::scratch || relabeling_) return;
    userTitle_ = true;
    save();
}

void NotesStore::changedItems(const std::vector<Item>& old) {
    // Removing an unknown id or clearing with nothing done assigns an equal list; this test keeps
    // that from turning the starters into the user's list. In readOnly mode a real change still
    // sets the flag, though save writes nothing.
    if (items() == old || mode_ == Mode::scratch || relabeling_) return;
    userNotes_ = true;
    save();
}

void NotesStore::save() {
    if (mode_ != Mode::normal) return;
    if (keepAside_) {
        // Kept aside before anything replaces it; the new file follows with the next write.
        file_->setAside(*keepAside_);
        keepAside_.reset();
    }
    file_->save();
}

void NotesStore::flush() {
    if (file_) file_->flush();
}

void NotesStore::add(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || items().size() >= maxNotes) return;
    // The methods that edit the list change a copy and assign it whole, since the assignment is
    // what runs changedItems.
    std::vector<Item> next = items();
    next.push_back({QUuid::createUuid(), firstGraphemes(trimmed, maxLength), false});
    items = std::move(next);
}

void NotesStore::remove(const QUuid& id) {
    std::vector<Item> next = items();
    std::erase_if(next, [&](const Item& n) { return n.id == id; });
    items = std::move(next);
}

void NotesStore::toggle(const QUuid& id) {
    std::vector<Item> next = items();
    const auto it = std::find_if(next.begin(), next.end(), [&](const Item& n) { return n.id == id; });
    if (it == next.end()) return;
    it->done = !it->done;
    items = std::move(next);
}

void NotesStore::clearDone() {
    std::vector<Item> next = items();
    std::erase_if(next, [](const Item& n) { return n.done; });
    items = std::move(next);
}

void NotesStore::followLanguage() {
    if (mode_ == Mode::scratch) return;
    relabeling_ = true;
    const Language language = lang_.current();
    if (!userTitle_) title = localized(defaultTitle, language);
    if (!userNotes_) {
        const std::vector<Item> fresh = starters(language);
        std::vector<Item> next;
        const std::vector<Item>& now = items();
        // Ids and ticks carry over and only the text changes, so whatever refers to a note by its
        // id still finds it.
        for (std::size_t i = 0; i < std::min(now.size(), fresh.size()); ++i) next.push_back({now[i].id, fresh[i].text, now[i].done});
        items = std::move(next);
    }
    relabeling_ = false;
}

} // namespace tw
