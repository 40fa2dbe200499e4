// The shared audio tap: the installed one, else the sound server's.
#include "platform/AudioTap.h"
#include "platform/pulse/PulseAudioTap.h"

namespace tw {
namespace {
AudioTap* installedTap = nullptr;
} // namespace

AudioTap& AudioTap::shared() {
    if (installedTap) return *installedTap;
    // Made on first use; its capture thread starts only when something is captured.
    static PulseAudioTap pulse;
    return pulse;
}

void AudioTap::install(AudioTap* tap) {
    installedTap = tap;
}

} // namespace tw
