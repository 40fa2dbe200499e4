#pragma once

#include "panel/PanelPages.h"

#include <vector>


namespace tw {

namespace ui {
class Button;
} // namespace ui

class Caption;
class DeskTiles;
class FeatureRow;
class Header;
class LivePreview;
class UpdateNotice;
class WideButton;

// The panel's first page, top to bottom: the header with the master switch and the status, the
// bulb preview with the holiday countdown over it, the sections "On your screen" (lights, snow,
// Santa) and "On your desktop" (the hanging lights and the desk tiles), the workshop, wallpapers
// and director buttons, and the footer with Settings and Quit. While everything is switched off
// the sections are inert and dimmed and a caption says how to bring it all back; the buttons
// below them still act. A row or button whose page or subsystem is not there yet shows disabled
// (or, for a row, without its way into the page).
class Home : public PageBody {
    Q_OBJECT
public:
    explicit Home(ControlPanel& panel);
    void refresh() override;

    Header& header() const { return *header_; }
    LivePreview& preview() const { return *preview_; }
    UpdateNotice& notice() const { return *notice_; }
    QWidget& sections() const { return *sections_; }
    double sectionsOpacity() const;
    Caption& caption() const { return *caption_; }
    // Lights, Snow, Santa Claus, Hanging lights.
    const std::vector<FeatureRow*>& rows() const { return rows_; }
    DeskTiles& tiles() const { return *tiles_; }
    WideButton& designButton() const { return *design_; }
    WideButton& wallpapersButton() const { return *wallpapers_; }
    WideButton& directorButton() const { return *director_; }
    ui::Button& settingsButton() const { return *settings_; }
    ui::Button& quitButton() const { return *quit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void readCountdown();
    void atMidnight();

    ControlPanel& panel_;
    Header* header_;
    UpdateNotice* notice_;
    LivePreview* preview_;
    QWidget* sections_;
    Caption* caption_;
    std::vector<FeatureRow*> rows_;
    DeskTiles* tiles_;
    WideButton* design_;
    WideButton* wallpapers_;
    WideButton* director_;
    ui::Button* settings_;
    ui::Button* quit_;
    unsigned midnights_ = 0; // counts showings: a midnight wait of an earlier one does nothing
};

} // namespace tw
