// Home and Settings in each language as drawn: every character has a glyph in the font it is
// drawn with, and no text of Home is cut short at the panel's width.
#include "PanelRig.h"

#include "app/Strings.h"
#include "support/DrawnText.h"
#include "ui/PopUpMenu.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// Everything on, so that no part of the page is dimmed: a dimmed part is drawn into an image of
// its own first, where the recorder does not see its text.
struct AllOn : PanelRestore {
    AllOn() {
        Prefs& p = Prefs::shared();
        for (Published<bool>* b : {&p.enabled, &p.lights, &p.snow, &p.santa, &p.recordPlayer, &p.snowman, &p.cabin,
                                   &p.notes, &p.clock, &p.advent})
            *b = true;
        Strands::shared().on = true;
    }
};

// What the page draws, and what the page's pop-up menus list when they open, in their fonts.
std::vector<DrawnText> pageTexts(ShownPanel& shown, PanelPage page) {
    shown.panel->go(page);
    settle();
    shown.window->resize(shown.panel->sizeHint());
    settle();
    std::vector<DrawnText> texts = drawnTexts(*shown.panel);
    for (ui::PopUpMenu* menu : shown.panel->findChildren<ui::PopUpMenu*>())
        for (int i = 0; i < menu->count(); ++i) texts.push_back({menu->itemText(i), menu->font()});
    return texts;
}

// Whether `text` was drawn, over as many runs as its scripts and fonts took.
bool drawn(const std::vector<DrawnText>& texts, const QString& text) {
    QString all;
    for (const DrawnText& t : texts) all += t.text;
    return all.contains(text);
}

// Runs `check` with the panel shown in each language in turn.
template <class Check>
void inEachLanguage(ShownPanel& shown, Check check) {
    for (Language language : allCases<Language>()) {
        SCOPED_TRACE(rawValue(language).toStdString());
        Lang::shared().trial = language;
        settle();
        check(language);
        EXPECT_EQ(shown.panel->width(), 344);
    }
}

} // namespace

TEST(PanelLanguages, EveryCharacterOfHomeAndSettingsHasAGlyphInTheFontItIsDrawnWith) {
    AllOn restore;
    ShownPanel shown;
    inEachLanguage(shown, [&](Language language) {
        for (PanelPage page : {PanelPage::home, PanelPage::settings}) {
            const std::vector<DrawnText> texts = pageTexts(shown, page);
            // The recorder saw the page's own texts in this language.
            EXPECT_TRUE(drawn(texts, localized(page == PanelPage::home ? "On your screen" : "Language", language)))
                << rawValue(page).toStdString();
            for (const DrawnText& t : texts) {
                const QString missing = missingGlyphs(t.text, t.font);
                EXPECT_TRUE(missing.isEmpty()) << rawValue(page).toStdString() << ": \"" << t.text.toStdString()
                                               << "\" has no glyph for \"" << missing.toStdString() << "\" in "
                                               << t.font.family().toStdString();
            }
        }
    });
}

TEST(PanelLanguages, NoTextOfHomeIsCutShortAtThePanelsWidth) {
    AllOn restore;
    ShownPanel shown;
    inEachLanguage(shown, [&](Language language) {
        const std::vector<DrawnText> texts = pageTexts(shown, PanelPage::home);
        EXPECT_TRUE(drawn(texts, localized("On your screen", language)));
        // A piece of text with an ellipsis is a piece of a text written with one; anything else
        // was cut.
        const QList<QString> written = [&] {
            QList<QString> all;
            for (auto it = Strings::table().begin(); it != Strings::table().end(); ++it)
                all << localized(it.key(), language);
            return all;
        }();
        for (const DrawnText& t : texts) {
            if (!t.text.contains(QChar(0x2026)) && !t.text.contains(QStringLiteral("..."))) continue;
            const bool whole = std::any_of(written.begin(), written.end(),
                                           [&](const QString& w) { return w.contains(t.text.trimmed()); });
            EXPECT_TRUE(whole) << "cut: \"" << t.text.toStdString() << "\"";
        }
    });
}
