#include "platform/dbus/Instance.h"

#include <gtest/gtest.h>

using namespace tw;

TEST(Instance, AcceptsOnlyBoundedArgumentLists) {
    EXPECT_EQ(Instance::accepted({}), QStringList());
    const QStringList links{"lumvine://cue/snow", "lumvine://cue/santa"};
    EXPECT_EQ(Instance::accepted(links), links);

    const QString longest(Instance::maxLength, u'x');
    EXPECT_EQ(Instance::accepted({longest}), QStringList{longest});
    EXPECT_FALSE(Instance::accepted({"lumvine://cue/snow", longest + u'x'}));

    QStringList many;
    for (qsizetype i = 0; i < Instance::maxArguments; ++i) many << QStringLiteral("lumvine://cue/snow");
    EXPECT_EQ(Instance::accepted(many), many);
    many << QStringLiteral("lumvine://cue/snow");
    EXPECT_FALSE(Instance::accepted(many));
}
