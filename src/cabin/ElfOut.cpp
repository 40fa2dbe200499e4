#include "cabin/ElfOut.h"

namespace tw {

ElfOut& ElfOut::shared() {
    static ElfOut elf;
    return elf;
}

} // namespace tw
