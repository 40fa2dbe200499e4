// The arguments a later launch hands over the session bus (any client on the bus may call Open):
// a request is taken exactly when it keeps the bounds, and a refused one says which it broke.
#include "platform/dbus/Instance.h"
#include "Fuzzing.h"

#include <QStringList>

#include <cstdint>

using tw::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Arguments are the input's lines; a line "*N:text" stands for N copies of text, so that
    // long arguments and long lists are reached without long inputs.
    QStringList arguments;
    const QString all = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& line : all.split(u'\n')) {
        if (line.startsWith(u'*')) {
            const qsizetype colon = line.indexOf(u':');
            bool ok = false;
            const int n = line.mid(1, colon - 1).toInt(&ok);
            if (colon > 1 && ok && n >= 0 && n <= 5000) {
                arguments << line.mid(colon + 1).repeated(n);
                continue;
            }
        }
        arguments << line;
    }

    const std::optional<QString> why = tw::Instance::refusal(arguments);
    bool within = arguments.size() <= tw::Instance::maxArguments;
    for (const QString& a : arguments) within = within && a.size() <= tw::Instance::maxLength;
    require(why.has_value() != within);
    if (why) require(why->contains(QStringLiteral("more than")));
    return 0;
}
