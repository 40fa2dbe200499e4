/*
 * Drives the real notes card with synthetic clicks and keys and checks that ticking, taking the
 * keyboard, adding a line and growing all work. The steps build on each other: the store is
 * prepared before the card is shown, the click in the add field gives the focus that typing needs,
 * and the added line gives the height that is checked last. A missing card or too few fields ends
 * the run at once; other failures are gathered, and the run goes on to the end.
 */
#include "cli/CardCheck.h"

#include "cli/SelfCheck.h"
#include "desk/DeskWidgets.h"
#include "desk/NotesStore.h"
#include "platform/x11/DeskPanel.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace tw::Snapshot {
namespace {

// Runs a nested event loop instead of sleeping, so that timers, repaints and queued events are
// handled while the check waits.
void wait(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// A press and a release at `at` (the panel's coordinates), through the window.
void click(DeskPanel& panel, QPointF at) {
    QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, at.toPoint());
    wait(0.15);
}

// The editable text fields of the panel, top to bottom.
std::vector<QLineEdit*> fields(DeskPanel& panel) {
    std::vector<QLineEdit*> out;
    for (QLineEdit* f : panel.findChildren<QLineEdit*>())
        if (!f->isReadOnly()) out.push_back(f);
    // findChildren follows the object tree, not the screen, so the fields are sorted by the height
    // of their centres in the panel. The check relies on this when it takes the last one as the
    // add field.
    std::stable_sort(out.begin(), out.end(), [&](QLineEdit* a, QLineEdit* b) {
        return a->mapTo(&panel, a->rect().center()).y() < b->mapTo(&panel, b->rect().center()).y();
    });
    return out;
}

// The card is a real desk window on the offscreen platform, which keeps no stacking order: Qt
// raises every tool window it shows, and the platform answers each raise with a warning on
// standard error. That answer alone is held back; every other message goes where it went.
QtMessageHandler shownBefore = nullptr;
void withoutRaiseAnswer(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Matches the whole text, so a warning worded even slightly differently still gets through.
    if (type == QtWarningMsg && text == QLatin1String("This plugin does not support raise()")) return;
    if (shownBefore) shownBefore(type, context, text);
}

} // namespace

int cardTest(QTextStream& out) {
    shownBefore = qInstallMessageHandler(withoutRaiseAnswer);
    // Before the store is first touched: it never opens the user's file.
    NotesStore::scratch = true;
    // Set before the card is first asked for, so that the position is in place when it is shown.
    DeskWidget::offstage = QPointF(-6000, 200);
    NotesStore& store = NotesStore::shared();
    // The first click needs an item to tick.
    if (store.items().empty()) store.add(QStringLiteral("Something to tick"));
    // A full list gives up its first item, leaving room for the one typed later.
    if (store.items().size() >= NotesStore::maxNotes) store.remove(store.items().front().id);

    DeskWidget& card = DeskWidgets::notes();
    card.setVisible(true);
    wait(0.6);
    DeskPanel* panel = card.panel();
    if (!panel || !panel->isVisible() || !panel->windowHandle()) {
        out << "FAIL the notes card never came up\n";
        out.flush();
        return 1;
    }
    bool failed = false;
    // The checks share one flag by reference, which decides the closing line and the exit status.
    auto check = [&](bool passed, const QString& text) { report(passed, text, failed, out); };

    // A copy, not a reference: the click changes the stored item, and the old state is needed for
    // the comparison.
    const NotesStore::Item first = store.items().front();
    click(*panel, QPointF(58.5, 26 + 20 + 42 + 16));
    wait(0.3);
    check(!store.items().empty() && store.items().front().done != first.done,
          QStringLiteral("a click on the first circle ticks it (%1)")
              .arg(first.done ? QStringLiteral("was done, now not") : QStringLiteral("was not done, now is")));
    check(!panel->hasKeyboard(), QStringLiteral("ticking leaves the keyboard with the app in front"));

    const std::vector<QLineEdit*> found = fields(*panel);
    if (found.size() < 2) {
        out << "FAIL found " << found.size() << " text fields on the card, expected the title and the add field\n";
        out.flush();
        return 1;
    }
    QLineEdit* add = found.back();
    const QRect r(add->mapTo(panel, QPoint(0, 0)), add->size());
    // Aims just inside the left edge, at mid height, using the field's position as laid out now.
    click(*panel, QPointF(r.left() + 12, r.center().y()));
    wait(0.3);
    check(panel->hasKeyboard(), QStringLiteral("a click in the add field makes the card take the keyboard"));
    QWidget* focus = QApplication::focusWidget();
    // Focus on either of the fields found counts here; that the text reached the add field is
    // shown by the list check below.
    const bool editing = focus && std::find(found.begin(), found.end(), focus) != found.end();
    check(editing, QStringLiteral("and puts the text cursor in it (%1)")
                       .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none")));

    // Counted before typing, so that the check can ask for exactly one more.
    const std::size_t n = store.items().size();
    // Without a focused field the text is not sent, and the list check below then fails instead of
    // keys going astray.
    if (editing)
        for (const char c : QByteArrayLiteral("Feed the reindeer")) QTest::keyClick(panel->windowHandle(), c);
    wait(0.1);
    QTest::keyClick(panel->windowHandle(), Qt::Key_Return);
    wait(0.4);
    const QString last = store.items().empty() ? QString() : store.items().back().text;
    check(store.items().size() == n + 1 && last == QLatin1String("Feed the reindeer"),
          QStringLiteral("typing a line and pressing Return adds it (%1 things on the list, the last is \"%2\")")
              .arg(store.items().size())
              .arg(last));
    const double height = panel->height();
    // Three items should give 32 * 3 + 124 + 52 = 272, give or take less than a point. The message
    // leaves out the 52 and reports 220.
    check(std::abs(height - (32.0 * double(store.items().size()) + 124 + 52)) < 1,
          QStringLiteral("the card grows to fit it (%1 points tall)").arg(static_cast<long long>(std::trunc(height - 52))));

    out << (failed ? "Some card checks failed." : "All card checks passed.") << '\n';
    out.flush();
    return failed ? 1 : 0;
}

} // namespace tw::Snapshot
