#include "toys/RecordPlayer.h"

namespace tw {

RecordPlayer& RecordPlayer::shared() {
    static RecordPlayer player;
    return player;
}

} // namespace tw
