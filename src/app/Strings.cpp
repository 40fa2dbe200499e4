/*
 * Copies the source tables' C strings into one hash of QStrings, so a single lookup by English
 * text yields all eight translations in `order`.
 */
#include "app/Strings.h"

namespace tw::Strings {

const QHash<QString, Translations>& table() {
    static const QHash<QString, Translations> merged = [] {
        QHash<QString, Translations> t;
        for (auto source : {menu(), pages(), welcome(), cards(), workshop(), colors(), said(), names(), strands()}) {
            for (const Row& row : source) {
                const QString key = QString::fromUtf8(row.english);
                if (t.contains(key)) continue; // the earlier table wins
                Translations cells;
                // A null cell becomes a null QString in its own column, so a missing translation
                // never shifts the others.
                for (std::size_t i = 0; i < cells.size(); ++i)
                    cells[i] = row.translations[i] ? QString::fromUtf8(row.translations[i]) : QString();
                t.insert(key, cells);
            }
        }
        return t;
    }();
    return merged;
}

} // namespace tw::Strings
