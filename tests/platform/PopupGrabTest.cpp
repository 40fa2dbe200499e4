// The popup's grab: how long it is tried, and when losing the focus closes the popup.
#include "platform/linux/StatusItem.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tw;

namespace {

using Next = PopupGrab::Next;

struct Try {
    bool took;
    int at; // ms after the popup showed
};

struct GrabCase {
    const char* name;
    std::vector<Try> tries;
    std::vector<Next> answers;
    bool activated;     // the popup got the focus after the last try
    bool closesOnFocusLoss;
};

// Every `every` ms from the opening, failing, up to and including the try at `until`.
std::vector<Try> failingUntil(int until) {
    std::vector<Try> tries;
    for (int at = 0; at <= until; at += PopupGrab::every) tries.push_back({false, at});
    return tries;
}

std::vector<Next> retries(std::size_t n, Next last) {
    std::vector<Next> answers(n - 1, Next::retry);
    answers.push_back(last);
    return answers;
}

} // namespace

TEST(PopupGrab, TriedForHalfASecondAndUntilItTakesLosingTheFocusCloses) {
    std::vector<Try> late = failingUntil(100);
    late.push_back({true, 150});
    const GrabCase cases[] = {
        {"taken at once, then the keyboard's focus", {{true, 0}}, {Next::taken}, true, true},
        // Nothing but the grab took: no focus was had, and the grab keeps others from taking it.
        {"taken at once, no focus yet", {{true, 0}}, {Next::taken}, false, false},
        {"the tray host lets the pointer go after 150 ms", late, retries(late.size(), Next::taken), false, false},
        // Another client holds the keyboard for good: eleven tries, 0 to 500 ms; the popup has no
        // grab, so a window that takes the focus closes it, after the retries as during them.
        {"the keyboard held by another client", failingUntil(500), retries(11, Next::giveUp), false, true},
        {"still held, while trying", failingUntil(200), retries(5, Next::retry), false, true},
        // A loaded machine fires the timer late: the half second counts, not the tries.
        {"a late timer", {{false, 0}, {false, 650}}, {Next::retry, Next::giveUp}, false, true},
    };
    for (const GrabCase& c : cases) {
        SCOPED_TRACE(c.name);
        PopupGrab grab;
        grab.shown();
        std::vector<Next> answers;
        for (const Try& t : c.tries) answers.push_back(grab.tried(t.took, t.at));
        EXPECT_EQ(answers, c.answers);
        if (c.activated) grab.activated();
        EXPECT_EQ(grab.closesOnDeactivation(), c.closesOnFocusLoss);
    }
}

TEST(PopupGrab, EachOpeningStartsAfresh) {
    PopupGrab grab;
    grab.shown();
    EXPECT_EQ(grab.tried(true, 0), Next::taken);
    grab.activated();
    EXPECT_TRUE(grab.closesOnDeactivation());
    // Open again while another client holds the keyboard: the last opening's grab and focus count
    // for nothing.
    grab.shown();
    EXPECT_FALSE(grab.taken());
    EXPECT_EQ(grab.tried(false, 0), Next::retry);
    EXPECT_TRUE(grab.closesOnDeactivation());
    EXPECT_EQ(grab.tried(true, 50), Next::taken);
    EXPECT_FALSE(grab.closesOnDeactivation());
}
