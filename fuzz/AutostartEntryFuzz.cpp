// The autostart entry both ways. Reading: any bytes give a status, on or off. Writing: a program
// path (the input as UTF-8, or as raw UTF-16 units, lone surrogates included) is either refused,
// exactly when it has a control character or no UTF-8 form, or gives an Exec line that a desktop
// reads back, by the Desktop Entry Specification's own rules, as that one path; the entry keeps
// its keys and stays on.
#include "platform/linux/AutostartLoginItem.h"

#include "../tests/platform/DesktopEntryReader.h"

#include <cstdint>
#include <cstring>

using namespace tw;

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

bool storable(const QString& program) {
    for (QChar c : program)
        if (c.category() == QChar::Other_Control) return false;
    return QString::fromUtf8(program.toUtf8()) == program;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 14) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const LoginItem::Status status = AutostartLoginItem::statusOf(bytes);
    require(status == LoginItem::Status::enabled || status == LoginItem::Status::notRegistered);
    if (size == 0) return 0;

    QString program;
    if (data[0] & 1) {
        program.resize(static_cast<qsizetype>((size - 1) / 2));
        std::memcpy(program.data(), data + 1, static_cast<size_t>(program.size()) * 2);
    } else {
        program = QString::fromUtf8(bytes.mid(1));
    }
    const auto exec = AutostartLoginItem::execLine(program);
    require(exec.has_value() == storable(program));
    if (!exec) return 0;

    const QByteArray entry = "[Desktop Entry]\nType=Application\nExec=" + exec->toUtf8() + "\nTerminal=false\n";
    const test::Entry groups = test::parseEntry(entry);
    require(groups.size() == 1 && groups.contains(QStringLiteral("Desktop Entry")));
    const test::Group keys = groups.value(QStringLiteral("Desktop Entry"));
    require(keys.size() == 3);
    require(test::execArguments(keys.value(QStringLiteral("Exec"))) == QStringList{program});
    require(AutostartLoginItem::statusOf(entry) == LoginItem::Status::enabled);
    return 0;
}
