/*
 * Tells Spotify's bus names from the others and lists them first.
 */
#include "platform/Players.h"

#include <algorithm>

namespace tw {

bool Players::isSpotify(const QString& name) {
    static const QString spotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");
    // The dot matters: a suffix ".instance7" matches, a name ending in "spotifyd" does not.
    return name == spotify || (name.startsWith(spotify) && name.size() > spotify.size() && name[spotify.size()] == u'.');
}

QStringList Players::spotifyFirst(QStringList names) {
    std::sort(names.begin(), names.end());
    // Stable, so both groups stay sorted by name.
    std::stable_partition(names.begin(), names.end(), [](const QString& n) { return isSpotify(n); });
    return names;
}

} // namespace tw
