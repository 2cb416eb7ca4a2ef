#pragma once

#include "ui/home/page_area.h"
#include "ui/pages/equalizer/equalizer_curve.h"
#include "ui/pages/equalizer/equalizer_page.h"

#include <QApplication>

#include <memory>

namespace korvell {

// The EQ page as the console shows it: in the page area, on its background,
// at 1280 x 600. Used like a pointer to the page; reset() takes it down.
class ShownEqualizerPage {
public:
    ShownEqualizerPage() : _area(std::make_unique<PageArea>()), _page(new EqualizerPage)
    {
        _area->addWidget(_page);
        _area->resize(1280, 600);
        _area->show();
        QApplication::processEvents();
    }

    EqualizerPage* get() const { return _page; }
    // Paints every widget of the page at once. The plot covers its area and
    // keeps what it shows, so a repaint of the page alone would leave it out.
    static void repaintWhole(EqualizerPage* page)
    {
        page->curve()->update();
        page->repaint();
    }
    EqualizerPage* operator->() const { return _page; }
    void reset()
    {
        _area.reset();
        _page = nullptr;
    }

private:
    std::unique_ptr<PageArea> _area;
    EqualizerPage* _page;
};

} // namespace korvell
