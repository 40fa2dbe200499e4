#pragma once

#include "app/Look.h"
#include "app/Published.h"

namespace tw {

class Defaults;
class LoginItem;

// Every user setting, one published property each, stored the moment it is assigned. Assigning
// always publishes and writes, even an unchanged value: the engine relies on being woken.
class Prefs {
public:
    Prefs(Defaults& defaults, LoginItem& loginItem);
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    static Prefs& shared();

    // A numeric setting's key and the range a stored value is read into (the table is beside
    // the key table, in Prefs.cpp).
    struct NumberRange {
        const char* key;
        double low, high;
    };

    Signal<> willChange;

    Published<bool> enabled;
    Published<BulbStyle> style;
    Published<Palette> palette;
    Published<Rhythm> rhythm;
    Published<Drape> drape;
    Published<double> brightness;
    Published<double> swing;
    Published<bool> lights;
    Published<bool> windowLights;
    Published<bool> frontOnly;
    Published<bool> dock;
    Published<DockLook> dockLook;
    Published<bool> breeze;
    Published<bool> snow;
    Published<SnowAmount> snowAmount;
    Published<bool> snowSettles;
    Published<bool> snowBehind;
    Published<bool> snowPlow;
    Published<bool> santa;
    Published<bool> recordPlayer;
    Published<bool> snowman;
    Published<bool> cabin;
    Published<bool> notes;
    Published<bool> clock;
    Published<bool> advent;
    Published<bool> clockHands;
    Published<bool> welcomed;
    // Mirrors the login item; never stored with the other settings.
    Published<bool> openAtLogin;

    // Reads the login item's real state into `openAtLogin` again, quietly: nothing is registered
    // or removed and nobody is told (the desktop's own startup settings may have removed or
    // switched off the entry since it was last read).
    void readLoginItem();

private:
    static void migrate(Defaults& d);
    void bindBool(Published<bool>& property, const char* key);
    void bindDouble(Published<double>& property, const NumberRange& range);
    template <class E>
    void bindEnum(Published<E>& property, const char* key, E fallback);
    void loginItemChanged(bool old);

    Defaults& d;
    LoginItem& loginItem_;
};

} // namespace tw
