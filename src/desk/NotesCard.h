#pragma once

#include "app/L10n.h"
#include "desk/DeskWidget.h"
#include "desk/NotesStore.h"
#include "gfx/Animation.h"

#include <QHash>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLineEdit;

namespace tw {

class Card;
class Prefs;

// The notes card's view: the title (a text field), one row per note (tick, text, remove) and
// the add field, 286 wide and 32 a note plus 124 tall. Ticks, texts, removes and "Clear done"
// act on the first click without taking the keyboard; a press in the title or the add field
// makes the panel take the keyboard. Return in the add field adds the note and keeps the cursor
// there. Nothing ticks: it paints only when the notes, the language or the hovered row change.
class NotesCard : public QWidget {
public:
    NotesCard(DeskWidget::Handle& handle, NotesStore& store, Lang& lang, std::function<void(QSizeF)> resize);

    static Card* makeCard(DeskWidget::Handle& handle, NotesStore& store, Prefs& prefs, Lang& lang, std::function<void(QSizeF)> resize);
    static QSizeF size(int notes) { return {286, 32.0 * notes + 124}; }

    QLineEdit* titleField() const { return title_; }
    QLineEdit* addField() const { return add_; }
    // Where things take clicks, in the view's coordinates.
    static QRectF tick(int row);
    static QRectF text(int row);
    static QRectF remove(int row);
    QRectF clearDone() const;

    // How far a note's tick stands, 0 (open) to 1 (ticked), as the next paint draws it: the
    // spring of its last toggle while that runs (above 1 or below 0 where it overshoots).
    double tickProgress(const QUuid& id) const;
    bool animating() const { return frames_.isActive(); }
    // Rows on their way out after a remove or "Clear done": the note, and how opaque it is drawn.
    std::vector<std::pair<NotesStore::Item, double>> leaving() const;
    // How far above its place a note's row is drawn while the rows close up (0 once settled).
    double lift(const QUuid& id) const;

    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void relabel();
    std::optional<QString> hit(QPointF at) const;

    NotesStore& store_;
    Lang& lang_;
    std::function<void(QSizeF)> resize_;
    QLineEdit* title_;
    QLineEdit* add_;
    void toggle(const QUuid& id);
    double tickOf(const NotesStore::Item& note) const;
    // Runs a remove or a clear with its spring: the notes that go fade out moving to the top
    // edge, the ones that stay slide up to their new rows.
    void closeUp(const Spring& spring, const std::function<void()>& change);
    void animate();
    void paintRow(QPainter& p, const NotesStore::Item& n, double y, double opacity) const;

    std::optional<QUuid> hovered_;
    // When each note's tick was last toggled (the media clock), while its spring runs.
    QHash<QUuid, double> toggled_;
    struct Motion {
        double from = 0; // the row's distance below its new place when the motion began
        double start = 0;
        Spring spring;
    };
    QHash<QUuid, Motion> moving_;
    struct Leaving {
        NotesStore::Item note;
        double y = 0; // the row's top when it went
        double start = 0;
        Spring spring;
    };
    std::vector<Leaving> leaving_;
    QTimer frames_{this}; // while a tick springs; a child, so a test can run it by a manual clock
    int count_ = -1;
    Bag bag_;
};

} // namespace tw
