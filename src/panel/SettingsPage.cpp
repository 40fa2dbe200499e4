/*
 * Shows the language, clock face and login settings and writes the user's choices back to `Lang`
 * and `Prefs`, which hold the values; the page keeps no copy. The constructor builds the controls
 * without setting their state, and `refresh` fills them in from the models. `showEvent` has the
 * login entry read again before it calls `refresh`. The controls' texts are translated once, in
 * the constructor, so another language needs a new page.
 */
#include "panel/SettingsPage.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "panel/ControlPanel.h"
#include "panel/PageRows.h"
#include "ui/Button.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/PopUpMenu.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tw {

namespace {

// The order here is the menu's order, and the row arithmetic relies on it in both directions:
// French, at index 3, is row 5.
constexpr std::array languages{Language::english, Language::spanish,  Language::portuguese,
                               Language::french,  Language::german,   Language::italian,
                               Language::japanese, Language::korean, Language::chinese};
// The menu's rows before the first language: the system's item and the divider.
constexpr int firstLanguageRow = 2;

// A hairline across the page.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ui::Colors::of(*this).primaryAt(0.1));
    }
};

} // namespace

QString SettingsPage::versionLine(const QString& version) {
    return version.isEmpty() ? QStringLiteral("Tindlewick") : QStringLiteral("Tindlewick ") + version;
}

QString SettingsPage::version() { return versionLine(QStringLiteral(TW_PROJECT_VERSION)); }

// `current` is the language the phrase is written in, not the one it names: with English shown on
// a German system, the phrase is English and the parentheses hold German's own name.
QString SettingsPage::systemItem(Language current) {
    // The parentheses name the system's language as the session gives it now.
    return localized(QStringLiteral("Same as my system"), current) + QStringLiteral(" (") +
           nativeName(systemLanguage(preferredLanguages())) + u')';
}

SettingsPage::SettingsPage(ControlPanel& panel) : PageBody(&panel) {
    const Language language = Lang::shared().current();
    const auto t = [language](const char* english) { return localized(QString::fromLatin1(english), language); };

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ControlPanel::spacing);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(14);
    language_ = new ui::PopUpMenu;
    language_->setAccessibleName(t("Language"));
    language_->addItem(systemItem(language));
    // The divider takes row 1 as an item would, which is why `firstLanguageRow` is 2.
    language_->insertSeparator(1);
    for (Language l : languages) language_->addItem(nativeName(l));
    rows->addWidget(new Row(t("Language"), language_, this));
    // `activated` comes from the user's choice alone, so `refresh` setting the index does not
    // write the language.
    connect(language_, &QComboBox::activated, this, [](int row) {
        // The panel is rebuilt in the new language on the next turn, this menu with it.
        const int i = row - firstLanguageRow;
        // Row 0 gives -2 and so `nullopt`, the system's choice; row 5 gives 3, French.
        Lang::shared().chosen =
            i >= 0 && i < int(languages.size()) ? std::optional<Language>(languages[std::size_t(i)]) : std::nullopt;
    });

    clock_ = new ui::SegmentedControl({t("Numbers"), t("Hands")});
    clock_->setAccessibleName(t("Clock"));
    rows->addWidget(new Row(t("Clock"), clock_, this));
    // Segment 0 is Numbers and 1 is Hands; `refresh` maps them back the same way.
    connect(clock_, &ui::SegmentedControl::chosen, this, [](int i) { Prefs::shared().clockHands = i == 1; });

    login_ = new SwitchRow(t("Open Tindlewick when I log in"), this);
    rows->addWidget(login_);
    connect(&login_->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
        Prefs::shared().openAtLogin = on;
        // A change that failed set the setting back to the entry's real state: show that now.
        refresh();
    });
    stack->addLayout(rows);

    stack->addWidget(new Divider(this));

    auto* footer = new QHBoxLayout;
    welcome_ = new ui::Button(t("Show the welcome again"), ui::Button::Style::borderless, this);
    welcome_->setFont(ui::font(12, QFont::Normal, this));
    welcome_->setTone(ui::Button::Tone::secondary);
    welcome_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The page is a child of the panel, so the reference holds as long as the connection does.
    connect(welcome_, &QAbstractButton::clicked, this, [&panel] {
        panel.makeWay();
        // Calling an empty function would throw, so nothing opens until one is set.
        if (showWelcome()) showWelcome()();
    });
    version_ = new ui::Label(version(), this);
    version_->setFont(ui::font(12, QFont::Normal, this));
    version_->setTone(ui::Label::Tone::secondary);
    footer->addWidget(welcome_);
    footer->addStretch(1);
    footer->addWidget(version_);
    stack->addLayout(footer);
}

// One slot for the whole program, outliving the pages, which come and go; the caller assigns
// through the reference.
std::function<void()>& SettingsPage::showWelcome() {
    static std::function<void()> show;
    return show;
}

void SettingsPage::refresh() {
    const Prefs& prefs = Prefs::shared();
    const std::optional<Language> chosen = Lang::shared().chosen();
    // Stays 0, the system's item, when no language is chosen.
    int row = 0;
    for (std::size_t i = 0; chosen && i < languages.size(); ++i)
        if (languages[i] == *chosen) row = firstLanguageRow + int(i);
    language_->setItemText(0, systemItem(Lang::shared().current()));
    {
        const QSignalBlocker quiet(language_);
        language_->setCurrentIndex(row);
    }
    clock_->setCurrent(prefs.clockHands() ? 1 : 0);
    // Holds back `toggled`; `setChecked` does not emit `clicked` in any case, so showing the
    // setting does not write it.
    const QSignalBlocker quiet(&login_->toggle());
    login_->toggle().setChecked(prefs.openAtLogin());
}

void SettingsPage::showEvent(QShowEvent* event) {
    PageBody::showEvent(event);
    // The desktop's own startup settings may have removed or switched off the entry meanwhile.
    Prefs::shared().readLoginItem();
    refresh();
}

} // namespace tw
