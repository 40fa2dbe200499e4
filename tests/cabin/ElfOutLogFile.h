#pragma once

// A test's own log for the outdoor elf: ELF_CHECK's file in a fresh folder for the test, and
// back as it was afterwards; its lines read back without their times, each checked for its form.
#include "cabin/ElfOut.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace tw::test {

class ElfOutLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        saved = ElfOut::checkLog();
        path = dir.filePath(QStringLiteral("elf.log"));
        ElfOut::checkLog() = path;
    }
    void TearDown() override { ElfOut::checkLog() = saved; }

    QStringList lines() const {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        static const QRegularExpression timed(QStringLiteral("^-?\\d+\\.\\d\\d (.*)$"));
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto m = timed.match(line);
            EXPECT_TRUE(m.hasMatch()) << line.toStdString();
            out << m.captured(1);
        }
        return out;
    }

    QTemporaryDir dir;
    std::optional<QString> saved;
    QString path;
};

} // namespace tw::test
