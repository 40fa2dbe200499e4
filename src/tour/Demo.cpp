#include "tour/Demo.h"

namespace tw {

Demo& Demo::shared() {
    static Demo demo;
    return demo;
}

} // namespace tw
