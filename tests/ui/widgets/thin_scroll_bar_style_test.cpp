#include "ui/widgets/thin_scroll_bar_style.h"

#include "widget_harness.h"

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace korvell {
namespace {

// A list 100 px tall showing content four times its height, as a routing
// column with many cards.
class ThinScrollBarStyleTest : public testing::WidgetHarness {
protected:
    void SetUp() override
    {
        testing::WidgetHarness::SetUp();
        area = add<QScrollArea>();
        area->setFixedSize(80, 100);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        content->setFixedSize(70, 400);
        area->setWidget(content);
        bar = area->verticalScrollBar();
        bar->setStyle(ThinScrollBarStyle::instance());
        show();
    }

    QRect handle() const
    {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        option.rect = bar->rect();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    }

    QScrollArea* area = nullptr;
    QScrollBar* bar = nullptr;
};

TEST_F(ThinScrollBarStyleTest, IsSlimWithAHandleInProportionToTheView)
{
    EXPECT_EQ(bar->width(), ThinScrollBarStyle::kExtent);
    EXPECT_EQ(bar->height(), 100);
    // A quarter of the content is in view: the handle is a quarter of the bar,
    // and no arrow buttons take room at its ends.
    EXPECT_EQ(handle(), QRect(0, 0, ThinScrollBarStyle::kExtent, 25));
    bar->setValue(bar->maximum());
    EXPECT_EQ(handle().bottom(), bar->rect().bottom());
}

TEST_F(ThinScrollBarStyleTest, HandleIsDraggedWhereItIsDrawnAndThePageBelowItScrolls)
{
    const QPoint grip = handle().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(0, 30)), bar->mapToGlobal(QPointF(grip + QPoint(0, 30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(0, 30));
    // 30 px of the 75 px the handle can travel: 40 % of the 300 px range.
    EXPECT_NEAR(bar->value(), 120, 5);
    EXPECT_EQ(area->widget()->y(), -bar->value());

    bar->setValue(0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2, 90));
    EXPECT_EQ(bar->value(), bar->pageStep());
}

TEST_F(ThinScrollBarStyleTest, DrawsTheHandleOnlyAndLetsTheBackgroundThrough)
{
    QImage image(bar->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    bar->render(&image, {}, {}, QWidget::RenderFlags());
    const QColor onHandle = image.pixelColor(2, 12);
    EXPECT_EQ(onHandle.alpha(), 0x80);
    EXPECT_NEAR(onHandle.red(), 0xBE, 2);
    EXPECT_NEAR(onHandle.blue(), 0xD3, 2);
    EXPECT_EQ(image.pixelColor(2, 60).alpha(), 0) << "the bar below the handle";
}

} // namespace
} // namespace korvell
