#include "lights/BulbHolders.h"

#include "lights/BulbArt.h"

namespace tw {

void BulbHolders::resizeBulbs(Layer& container, int count, double scale, const Layer* below) {
    while (int(holders.size()) < count) {
        auto holder = Layer::make();
        auto halo = Layer::make();
        auto base = Layer::make();
        auto lit = Layer::make();
        for (const LayerPtr& l : {halo, base, lit}) {
            l->setContentsScale(scale);
            l->setContentsGravity(Gravity::resize);
            holder->addSublayer(l);
        }
        if (below)
            container.insertSublayerBelow(holder, below);
        else
            container.addSublayer(holder);
        holders.push_back(std::move(holder));
        halos.push_back(std::move(halo));
        bases.push_back(std::move(base));
        lits.push_back(std::move(lit));
    }
    while (int(holders.size()) > count) {
        holders.back()->removeFromSuperlayer();
        holders.pop_back();
        halos.pop_back();
        bases.pop_back();
        lits.pop_back();
    }
}

void BulbHolders::dressBulb(std::size_t i, const BulbSprites& s, double scale) {
    // y up: the bulb hangs at negative y below the socket at the origin.
    const QRectF body(-s.size.width() / 2, -s.size.height(), s.size.width(), s.size.height());
    const double r = s.haloRadius;
    for (const LayerPtr& l : {halos[i], bases[i], lits[i]}) l->setContentsScale(scale);
    bases[i]->setContents(s.base);
    bases[i]->setFrame(body);
    lits[i]->setContents(s.lit);
    lits[i]->setFrame(body);
    halos[i]->setContents(s.halo);
    halos[i]->setFrame(QRectF(-r, -s.glassCenter - r, 2 * r, 2 * r));
}

CordLook cordLook(Palette palette, BulbStyle style) {
    double darken = 0.1, alpha = 0.96, width = 1.6;
    switch (style) {
    case BulbStyle::classic: break;
    case BulbStyle::fairy:
        darken = 0, alpha = 0.9, width = 0.85;
        break;
    case BulbStyle::globe: width = 1.8; break;
    }
    const RGB c = cordColor(palette, style);
    const double k = 1 - darken;
    return {width, RGB{c.r * k, c.g * k, c.b * k}.color(alpha)};
}

} // namespace tw
