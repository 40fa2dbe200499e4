#include "toys/RecordPlayer.h"

#include "toys/NowPlaying.h"

namespace tw {

RecordPlayer& RecordPlayer::shared() {
    static RecordPlayer player;
    return player;
}

void RecordPlayer::setVisible(bool visible) {
    if (visible) {
        visible_ = true;
        NowPlaying::shared().start();
        return;
    }
    if (!visible_) return;
    visible_ = false;
    NowPlaying::shared().stop();
}

} // namespace tw
