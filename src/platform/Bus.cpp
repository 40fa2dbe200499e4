#include "platform/Bus.h"

#include <QMetaType>

namespace tw {

QString Bus::text(const QVariantList& arguments) {
    // Only a true string: a QVariant converts numbers and byte arrays to strings on request,
    // and a signal carrying those carries no text.
    if (arguments.isEmpty() || arguments.front().typeId() != QMetaType::QString) return {};
    return arguments.front().toString();
}

} // namespace tw
