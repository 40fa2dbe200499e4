// The main of every unit-test binary: a GUI application on the offscreen platform (fonts and
// painting work as in the command-line renders), with the user's real settings out of reach.
#include "support/TestPlatform.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Anything that reaches for the standard locations lands in a scratch folder.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    tw::test::installSharedPlatform();
    return RUN_ALL_TESTS();
}
