#pragma once

#include "app/L10n.h"
#include "app/Published.h"
#include "ui/Control.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace tw {

class ElfFigureView;
class ElfStore;
class Prefs;
class Wallpapers;
class WallpaperTile;

namespace ui {
class Button;
class CheckBox;
class Label;
} // namespace ui

// A page's heading: the title (26 points, bold, two lines at most) over the text, centred.
class StepTitle : public QWidget {
public:
    StepTitle(const QString& title, const QString& text, double width, QWidget* parent = nullptr);
    ui::Label& title() const { return *title_; }
    ui::Label& text() const { return *text_; }

private:
    ui::Label* title_;
    ui::Label* text_;
};

// The language page: the nine languages, each by its own name, the one in force checked.
class LanguageStep : public QWidget {
public:
    // One language's cell.
    class Cell : public ui::Control {
    public:
        Cell(LanguageStep& page, Language language);
        Language language() const { return language_; }
        QSize sizeHint() const override { return {150, 40}; }

    protected:
        void paintEvent(QPaintEvent* event) override;
        void enterEvent(QEnterEvent* event) override;
        void leaveEvent(QEvent* event) override;

    private:
        LanguageStep& page_;
        Language language_;
    };

    LanguageStep(Lang& lang, QWidget* parent = nullptr);
    // The language under the pointer, if any.
    std::optional<Language> hover;
    void entered(Language language);
    void left(Language language);
    const std::vector<Cell*>& cells() const { return cells_; }

private:
    Lang& lang_;
    std::vector<Cell*> cells_;
};

// The lights, snow and desk pages: a title, a text, and a hint in a capsule with its symbol.
class TourStep : public QWidget {
public:
    TourStep(const QString& title, const QString& text, const QString& hint, const QString& symbol,
             QWidget* parent = nullptr);
    QString hint;
    QString symbol;
};

// One of the sound page's two cards: a symbol in a disc, a title over a detail, a check circle.
class Choice : public ui::Control {
public:
    Choice(const QString& symbol, const QString& title, const QString& detail, bool on, std::function<void()> action,
           QWidget* parent = nullptr);
    bool on() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString symbol_, detail_;
};

// The rhythm page: dance to the music or just twinkle.
class SoundStep : public QWidget {
public:
    SoundStep(Prefs& prefs, QWidget* parent = nullptr);
    Choice& music() const { return *music_; }
    Choice& twinkle() const { return *twinkle_; }

private:
    Choice* music_;
    Choice* twinkle_;
    Subscription rhythm_;
};

// The painting page: twelve tiles and the way back to the user's own pictures.
class WallpaperStep : public QWidget {
public:
    WallpaperStep(Wallpapers& walls, QWidget* parent = nullptr);
    ~WallpaperStep() override;
    void refresh();
    const std::vector<WallpaperTile*>& tiles() const { return tiles_; }
    ui::Button& restore() const { return *restore_; }
    // Whether "Keep my own wallpaper" shows (and so acts).
    bool restoreShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Wallpapers& walls_;
    std::vector<WallpaperTile*> tiles_;
    std::vector<ui::Label*> names_;
    ui::Button* restore_;
    Subscription changes_;
    bool queued_ = false;
};

// The last page: which desk things live on the desktop, snow over the windows, opening at log-in
// and the elf's card.
class RecordStep : public QWidget {
public:
    RecordStep(Prefs& prefs, ElfStore& elf, QWidget* parent = nullptr);
    ~RecordStep() override;
    ui::CheckBox& snow() const { return *snow_; }
    ui::CheckBox& login() const { return *login_; }
    QWidget& elfCard() const { return *card_; }
    ui::Label& elfText() const { return *elfText_; }
    ui::Button& design() const { return *design_; }
    double elfCardOpacity() const;
    // Shows the settings again.
    void refresh();

private:
    Prefs& prefs_;
    ElfStore& elf_;
    ui::CheckBox* snow_;
    ui::CheckBox* login_;
    QWidget* card_;
    ElfFigureView* figure_;
    ui::Label* elfText_;
    ui::Button* design_;
    Bag bag_;
    bool queued_ = false;
};

} // namespace tw
