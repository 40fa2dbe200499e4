#include "platform/dbus/Instance.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

using namespace tw;

TEST(Instance, AcceptsOnlyBoundedArgumentLists) {
    EXPECT_EQ(Instance::refusal({}), std::nullopt);
    const QStringList links{"lumvine://cue/snow", "lumvine://cue/santa"};
    EXPECT_EQ(Instance::refusal(links), std::nullopt);

    const QString longest(Instance::maxLength, u'x');
    EXPECT_EQ(Instance::refusal({longest}), std::nullopt);
    EXPECT_EQ(Instance::refusal({"lumvine://cue/snow", longest + u'x'}), "argument 2 has 2049 characters, more than 2048");

    QStringList many;
    for (qsizetype i = 0; i < Instance::maxArguments; ++i) many << QStringLiteral("lumvine://cue/snow");
    EXPECT_EQ(Instance::refusal(many), std::nullopt);
    many << QStringLiteral("lumvine://cue/snow");
    EXPECT_EQ(Instance::refusal(many), "33 arguments, more than 32");
}

TEST(Instance, ADroppedSecondLaunchSaysWhyInTheLog) {
    test::installSharedPlatform();
    auto& platform = test::sharedPlatform();
    platform.log.lines.clear();
    Instance instance;
    QList<QStringList> received;
    instance.received = [&received](const QStringList& arguments) { received << arguments; };

    QStringList many;
    for (int i = 0; i < 40; ++i) many << QStringLiteral("lumvine://cue/snow");
    instance.Open(many);
    instance.Open({"lumvine://cue/snow", QString(5000, u'x')});
    instance.Open({"lumvine://cue/santa"});
    platform.queue.runPending();

    EXPECT_EQ(received, QList<QStringList>{QStringList{"lumvine://cue/santa"}}) << "only the bounded request is taken";
    EXPECT_EQ(platform.log.lines, (QStringList{"Tindlewick: a second launch was ignored: 40 arguments, more than 32",
                                               "Tindlewick: a second launch was ignored: argument 2 has 5000 characters, more than 2048"}));
}
