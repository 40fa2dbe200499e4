// The notes file: any bytes through the reader. What must hold: the notes read stay within the
// store's limits (10 notes, 60 user-perceived characters each, never cut inside one), and what
// is written from them reads back as the same title and notes.
#include "desk/NotesStore.h"

#include "Fuzzing.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tw::NotesStore;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const NotesStore::Document d = NotesStore::decode(bytes);
    if (!d.readable) {
        tw::fuzz::require(!d.title && !d.notes && !d.why.isEmpty());
        return 0;
    }
    tw::fuzz::require(!d.title || d.titleKey);
    tw::fuzz::require(!d.notes || d.notesKey);
    if (d.notes) {
        tw::fuzz::require(d.notes->size() <= NotesStore::maxNotes);
        for (const NotesStore::Item& n : *d.notes) {
            tw::fuzz::require(NotesStore::graphemeCount(n.text) <= NotesStore::maxLength);
            tw::fuzz::require(NotesStore::firstGraphemes(n.text, NotesStore::maxLength) == n.text);
        }
    }
    const NotesStore::Document again = NotesStore::decode(NotesStore::encode(d.title, d.notes));
    tw::fuzz::require(again.readable && again.title == d.title && again.notes == d.notes && !again.cut);
    return 0;
}
