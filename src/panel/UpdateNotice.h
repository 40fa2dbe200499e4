#pragma once

#include "app/Signal.h"
#include "panel/Updates.h"

#include <QWidget>

namespace tw {

class Workspace;

namespace ui {
class Button;
class Label;
} // namespace ui

// The Home page's notice of a newer Tindlewick: the version in its title, the release notes
// below on at most two lines, and "Download", which hands the download page to the browser.
// Every text from the site is plain text. It takes no room while no newer release is known.
class UpdateNotice : public QWidget {
    Q_OBJECT
public:
    UpdateNotice(Updates& updates, Workspace& workspace, QWidget* parent = nullptr);
    ~UpdateNotice() override;

    ui::Label& title() const { return *title_; }
    ui::Label& notes() const { return *notes_; }
    ui::Button& download() const { return *download_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh(const std::optional<Updates::Release>& release);

    Updates& updates_;
    Workspace& workspace_;
    ui::Label* title_;
    ui::Label* notes_;
    ui::Button* download_;
    Subscription subscription_;
};

} // namespace tw
