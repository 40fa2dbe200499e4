#pragma once

#include "app/L10n.h"
#include "app/Published.h"
#include "app/Signal.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

class MainQueue;
class StoreFile;

// The notes card's short to-do list and its title, kept in a file of their own
// ($XDG_CONFIG_HOME/Tindlewick/notes.json). Until the user changes them, the title and the three
// starter notes follow the language; once changed they are the user's in every language.
//
// The file is one JSON object; "notesTitle" (a string) and "notes" (an array of objects with the
// keys "id", "text", "done" in that order, the ids in upper case) are each written only once the
// user has changed that part. The file is read through the program's store reader: unreadable
// data is never overwritten in place but kept aside first, with one log line.
class NotesStore {
public:
    struct Item {
        QUuid id;
        QString text;
        bool done = false;
        bool operator==(const Item&) const = default;
    };

    // How the store treats its file: `normal` reads and writes it; `readOnly` (every
    // command-line mode) reads it and never writes or moves it; `scratch` (the card check)
    // never opens it, starts from the starters in the run's language and ignores language
    // changes.
    enum class Mode { normal, readOnly, scratch };

    static constexpr int maxNotes = 10;
    static constexpr int maxLength = 60; // user-perceived characters
    static constexpr qint64 cap = 1024 * 1024;

    NotesStore(QString path, Lang& lang, MainQueue& queue, Mode mode = Mode::normal);
    ~NotesStore();
    NotesStore(const NotesStore&) = delete;
    NotesStore& operator=(const NotesStore&) = delete;

    // The one store, made on first use in the mode `scratch` and `readOnly` say then.
    static NotesStore& shared();
    static bool scratch;
    static bool readOnly;
    static QString standardPath();

    Signal<> willChange;
    // Every assignment outside relabelling stores the title.
    Published<QString> title;
    // Every assignment of a list that differs from the previous one stores the list.
    Published<std::vector<Item>> items;

    // Appends a note of the text trimmed and cut to `maxLength` graphemes; nothing for blank
    // text or when `maxNotes` notes exist.
    void add(const QString& text);
    // Removes every note with that id.
    void remove(const QUuid& id);
    // Flips the first note with that id.
    void toggle(const QUuid& id);
    void clearDone();

    Mode mode() const { return mode_; }
    // Writes a waiting save now.
    void flush();

    // The three starter notes in `language`, each with a fresh id.
    static std::vector<Item> starters(Language language);
    // `text` cut to its first `count` user-perceived characters, never inside one.
    static QString firstGraphemes(const QString& text, int count);
    static int graphemeCount(const QString& text);

    // What a notes file holds, read without judgement beyond its shape.
    struct Document {
        // Whether the file is an object at all; when not, nothing else holds.
        bool readable = false;
        QString why; // when not readable
        std::optional<QString> title;               // "notesTitle" when it is a string
        bool titleKey = false;                      // "notesTitle" is there, whatever it holds
        std::optional<std::vector<Item>> notes;     // "notes" when every object is whole
        bool notesKey = false;                      // "notes" is there, whatever it holds
        bool cut = false;                           // notes were dropped or shortened to the limits
    };
    static Document decode(const QByteArray& bytes);
    // The file's bytes, compact, with the notes' keys in order and the ids in upper case; each
    // part only when given.
    static QByteArray encode(const std::optional<QString>& title, const std::optional<std::vector<Item>>& notes);

private:
    void load();
    void changedTitle();
    void changedItems(const std::vector<Item>& old);
    void save();
    void followLanguage();

    Lang& lang_;
    MainQueue& queue_;
    Mode mode_;
    std::unique_ptr<StoreFile> file_;
    // The title and the list are the user's from their first change on, whether or not that
    // change could be written: a failed save must not let a language switch replace them.
    bool userTitle_ = false;
    bool userNotes_ = false;
    bool relabeling_ = false;
    // The file holds data this store could not take as it is: it is moved aside before the
    // first write replaces it.
    std::optional<QString> keepAside_;
    Subscription languageWatch_;
    std::shared_ptr<NotesStore*> self_;
};

} // namespace tw
