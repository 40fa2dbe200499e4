#pragma once

#include "support/TestPlatform.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tw::test {

// The largest difference of two pixels' channels, alpha included.
inline int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// Compares a picture with its golden copy in tests/cli/golden/<name>, both brought down to
// `keptAt` by averaging (the size the golden copy is kept at). Each kept pixel averages many, so
// edge and gradient rounding that differs between Qt builds moves it by a few levels at most;
// something drawn out of place moves its pixels by tens. With TW_UPDATE_GOLDEN set it writes the
// golden copy instead and skips. On a mismatch the picture is saved among the test outputs.
inline void expectGolden(const QImage& picture, QSize keptAt, const QString& name) {
    const QString path = QStringLiteral(TW_SOURCE_DIR "/tests/cli/golden/") + name;
    const QImage reduced =
        picture.convertToFormat(QImage::Format_ARGB32).scaled(keptAt, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (qEnvironmentVariableIsSet("TW_UPDATE_GOLDEN")) {
        ASSERT_TRUE(reduced.save(path));
        GTEST_SKIP() << "golden copy written to " << path.toStdString();
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(golden.size(), reduced.size()) << "no golden copy at " << path.toStdString();
    int off = 0, worst = 0;
    for (int y = 0; y < golden.height(); ++y)
        for (int x = 0; x < golden.width(); ++x) {
            const int d = channelDistance(reduced.pixel(x, y), golden.pixel(x, y));
            worst = std::max(worst, d);
            off += d > 8;
        }
    EXPECT_EQ(off, 0) << "worst channel difference " << worst << "; the picture is " << outputPath(name).toStdString();
    if (off > 0) picture.save(outputPath(name));
}

} // namespace tw::test
