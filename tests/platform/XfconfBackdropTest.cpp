// Where Xfce keeps each monitor's picture in xfconf, and what of it is read as ours to keep.
#include "platform/linux/XfconfPicture.h"

#include <gtest/gtest.h>

using namespace tw;

// A name that does not fit is refused whole, not escaped or shortened, because it becomes one
// component of the property's path: "a/b" would add a level and "../workspace0" would climb out of
// one.
TEST(XfconfBackdrop, PropertiesByOutputNameAndWorkspace) {
    const struct {
        QString output;
        std::uint32_t workspace;
        std::optional<QString> expected;
    } cases[] = {
        {"HDMI-1", 0, "/backdrop/screen0/monitorHDMI-1/workspace0/last-image"},
        {"screen", 3, "/backdrop/screen0/monitorscreen/workspace3/last-image"},
        {"DP-1.2", 1, "/backdrop/screen0/monitorDP-1.2/workspace1/last-image"},
        // Names any client can give a RandR monitor: nothing that reaches another folder.
        {"../workspace0", 0, std::nullopt},
        {"a/b", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"with space", 0, std::nullopt},
        {QString(65, 'A'), 0, std::nullopt},
        {QStringLiteral("é"), 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(XfconfBackdrop::property(c.output, c.workspace, "last-image"), c.expected) << c.output.toStdString();
}

// The third argument, 2 throughout, is the answer whenever the settings do not clearly name a
// workspace. The number counts only if the mode is a real boolean true. Types matter here:
// QVariant would convert the text "true" to true and "x" to 0, which would wrongly pick workspace
// 0.
TEST(XfconfBackdrop, TheWorkspaceShown) {
    const struct {
        QVariant mode, number;
        std::uint32_t expected;
    } cases[] = {
        {QVariant(), QVariant(), 2},
        {QVariant(false), QVariant(0), 2},
        {QVariant(true), QVariant(0), 0},
        {QVariant(true), QVariant(1), 1},
        {QVariant(true), QVariant(), 2},
        {QVariant(true), QVariant(-1), 2},
        {QVariant(true), QVariant(1'000'000), 2},
        {QVariant(true), QVariant("x"), 2},
        {QVariant("true"), QVariant(0), 2},
    };
    for (const auto& c : cases) EXPECT_EQ(XfconfBackdrop::shownWorkspace(c.mode, c.number, 2), c.expected) << c.mode.toString().toStdString();
}

// Only last-image keys under /backdrop count, and only absolute paths of sensible length held as
// strings. Paths are cleaned before they are collected, so /home/a/W/../W/cabin-1920x1080.png is
// found as /home/a/W/cabin-1920x1080.png.
TEST(XfconfBackdrop, EveryWorkspacesImageIsReferenced) {
    const QVariantMap properties{
        {"/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "/home/a/W/candy-1920x1080.png"},
        {"/backdrop/screen0/monitorHDMI-1/workspace3/last-image", "/home/a/W/../W/cabin-1920x1080.png"},
        {"/backdrop/screen0/monitorHDMI-1/workspace0/image-style", 5},
        {"/backdrop/screen0/monitorDP-1/workspace1/last-image", "relative.png"},
        {"/backdrop/screen0/monitorDP-1/workspace2/last-image", 12},
        {"/backdrop/screen0/monitorDP-1/workspace4/last-image", QString("/x/") + QString(5000, 'a')},
        {"/other/last-image", "/home/a/W/other.png"},
    };
    EXPECT_EQ(XfconfBackdrop::images(properties), (std::set<QString>{"/home/a/W/candy-1920x1080.png", "/home/a/W/cabin-1920x1080.png"}));
}
