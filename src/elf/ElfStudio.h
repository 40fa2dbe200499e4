#pragma once

#include "app/Signal.h"

#include <QPointer>
#include <memory>

class QWidget;

namespace tw {

class ElfStore;
class ElfStudioView;
class Lang;
namespace ui {
class KeptWindow;
}

// The Elf Workshop window: a normal, managed window of 880 by 600 points that cannot be resized,
// titled "Elf Workshop", made at the first show() and centred on the display under the pointer,
// then kept when closed and shown again as it was (on the page left open). Every way of closing
// it (the frame's button, the window manager's keys or pager, "Done") ends in windowWillClose(),
// which marks the elf as designed; closing it never ends the program.
class ElfStudio {
public:
    ElfStudio(ElfStore& store, Lang& lang);
    ~ElfStudio();
    ElfStudio(const ElfStudio&) = delete;
    ElfStudio& operator=(const ElfStudio&) = delete;

    // The one workshop of the program, on the shared store and language; never released.
    static ElfStudio& shared();

    // Makes the window the first time, then brings it to the front and gives it the focus.
    void show();
    // The window is closing.
    void windowWillClose();

    QWidget* window() const;
    ElfStudioView* view() const { return view_; }

private:
    ElfStore& store_;
    Lang& lang_;
    std::unique_ptr<ui::KeptWindow> window_;
    ElfStudioView* view_ = nullptr;
    Bag subscriptions_;
};

} // namespace tw
