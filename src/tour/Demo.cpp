#include "tour/Demo.h"

#include "engine/Engine.h"
#include "platform/MainQueue.h"

namespace tw {

namespace {
// Long enough after the snow starts for the flakes to be seen first.
constexpr double santaDelay = 1.2;
} // namespace

Demo::Demo() : askSanta([] { Engine::shared().santa.send(); }) {
    active.setWillChange(&willChange);
    snowing.setWillChange(&willChange);
    desk.setWillChange(&willChange);
}

Demo& Demo::shared() {
    static Demo demo;
    return demo;
}

void Demo::show(Scene scene) {
    if (scene_ == scene) return;
    // The scene is set before any flag is heard, so a reader called back sees it complete.
    scene_ = scene;
    active = true;
    snowing = scene != Scene::lights;
    desk = scene == Scene::desk;
    if (scene == Scene::snow) {
        // Never cancelled: a later change of scene defeats it by leaving the snow scene, and a
        // return to the snow scene before it runs lets it ask as well.
        MainQueue::shared().after(santaDelay, [this] {
            if (scene_ == Scene::snow && askSanta) askSanta();
        });
    }
}

void Demo::stop() {
    if (!active()) return;
    scene_.reset();
    active = false;
    snowing = false;
    desk = false;
}

} // namespace tw
