#pragma once

#include "desk/DeskStore.h"

namespace tw {

// Places kept in memory only, for the desk check: values go in and come out as they are, and
// are forgotten when the process ends.
class ScratchStore final : public DeskStore {
public:
    std::optional<QJsonValue> object(const QString& key) const override;
    void set(const std::optional<QJsonValue>& value, const QString& key) override;

    QJsonObject values;
};

} // namespace tw
