#include "app/L10n.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudio.h"
#include "panel/ControlPanel.h"
#include "support/TestPlatform.h"
#include "ui/Button.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tw;

namespace {

void settle() {
    test::sharedPlatform().queue.runPending();
    QApplication::processEvents();
}

// The shared look and language as they were.
struct Restore {
    ElfLook look = ElfStore::shared().look();
    std::optional<Language> trial = Lang::shared().trial();
    ~Restore() {
        ElfStore::shared().look = look;
        Lang::shared().trial = trial;
        settle();
    }
};

} // namespace

TEST(ControlPanel, TheWorkshopButtonCarriesTheElfsNameAndOpensTheWorkshop) {
    Restore restore;
    Lang::shared().trial = Language::english;
    ElfLook pip;
    ElfStore::shared().look = pip;
    ControlPanel panel;
    EXPECT_EQ(panel.designButton().title(), "Design Pip");
    EXPECT_EQ(panel.designButton().accessibleName(), "Design Pip");

    // Renamed at once, shown as typed: no markup is read, nothing is cut from the name itself.
    for (const QString& name : {QString("Holly"), QString("<b>x</b>%@ %d"), QString()}) {
        ElfLook renamed = pip;
        renamed.name = name;
        ElfStore::shared().look = renamed;
        EXPECT_EQ(panel.designButton().title(), "Design " + name);
    }
    ElfStore::shared().look = pip;

    // A new language once it is in force.
    Lang::shared().trial = Language::german;
    settle();
    EXPECT_EQ(panel.designButton().title(),
              fill(localized("Design %@", Language::german), {"Pip"}, {}, Language::german));
    EXPECT_NE(panel.designButton().title(), "Design Pip");

    // The button opens the one workshop.
    panel.show();
    QTest::mouseClick(&panel.designButton(), Qt::LeftButton);
    ASSERT_NE(ElfStudio::shared().window(), nullptr);
    EXPECT_TRUE(ElfStudio::shared().window()->isVisible());
    ElfStudio::shared().window()->hide();
}

TEST(ControlPanel, QuitFillsTheLowerPartWhereTheDesktopTestClicks) {
    ControlPanel panel;
    panel.resize(panel.sizeHint());
    panel.show();
    settle();
    auto* quit = panel.findChild<QPushButton*>("quit");
    ASSERT_NE(quit, nullptr);
    const QPoint click(panel.width() / 2, panel.height() * 2 / 3);
    EXPECT_EQ(panel.childAt(click), quit);
    EXPECT_GT(panel.designButton().geometry().bottom(), 0);
    EXPECT_LT(panel.designButton().geometry().bottom(), quit->geometry().top());
}

TEST(ControlPanel, OnlyAPanelDroppedUnderTheTrayGoesWhenTheWorkshopOpens) {
    for (Qt::WindowType kind : {Qt::Window, Qt::Popup}) {
        SCOPED_TRACE(kind == Qt::Popup ? "popup" : "window");
        QWidget holder(nullptr, kind);
        auto* panel = new ControlPanel(&holder);
        holder.show();
        settle();
        QTest::mouseClick(&panel->designButton(), Qt::LeftButton);
        EXPECT_EQ(holder.isVisible(), kind == Qt::Window);
        ASSERT_NE(ElfStudio::shared().window(), nullptr);
        EXPECT_TRUE(ElfStudio::shared().window()->isVisible());
        ElfStudio::shared().window()->hide();
    }
}
