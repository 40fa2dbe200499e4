#pragma once

#include "app/L10n.h"
#include "app/Prefs.h"
#include "elf/ElfStore.h"
#include "lights/Strands.h"
#include "panel/ControlPanel.h"
#include "panel/Home.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace tw::test {

// Runs what the main queue holds now and the events Qt has pending.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        sharedPlatform().queue.runPending();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The shared settings, the elf's look, the strands' switch, the language and the clock as they
// were before the test.
struct PanelRestore {
    Prefs& p = Prefs::shared();
    bool enabled = p.enabled(), lights = p.lights(), windowLights = p.windowLights(), dock = p.dock(), snow = p.snow(),
         santa = p.santa(), recordPlayer = p.recordPlayer(), snowman = p.snowman(), cabin = p.cabin(),
         notes = p.notes(), clock = p.clock(), advent = p.advent();
    Rhythm rhythm = p.rhythm();
    ElfLook look = ElfStore::shared().look();
    bool strands = Strands::shared().on();
    std::optional<Language> trial = Lang::shared().trial();
    double wall = sharedPlatform().clock.wall();

    PanelRestore() { Lang::shared().trial = Language::english; }
    ~PanelRestore() {
        p.enabled = enabled;
        p.lights = lights;
        p.windowLights = windowLights;
        p.dock = dock;
        p.snow = snow;
        p.santa = santa;
        p.recordPlayer = recordPlayer;
        p.snowman = snowman;
        p.cabin = cabin;
        p.notes = notes;
        p.clock = clock;
        p.advent = advent;
        p.rhythm = rhythm;
        ElfStore::shared().look = look;
        Strands::shared().on = strands;
        Lang::shared().trial = trial;
        sharedPlatform().clock.setWall(wall);
        sharedPlatform().defaults.remove(QStringLiteral("panelPage"));
        settle();
    }
};

// A panel in a window of its own, shown, as the tray shows it when there is no tray host.
struct ShownPanel {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ControlPanel* panel;

    explicit ShownPanel(bool dark = true) {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new ControlPanel(dark, window.get());
        layout->addWidget(panel);
        panel->opening();
        window->resize(panel->sizeHint());
        window->show();
        settle();
    }
    Home& home() const { return *static_cast<Home*>(panel->body()); }
};

} // namespace tw::test
