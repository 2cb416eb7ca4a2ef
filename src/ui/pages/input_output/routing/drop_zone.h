#pragma once

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace korvell {

// A place on a routing panel where a dragged card can be dropped. It asks its
// owner whether it would take a payload when a drag enters, tells it when an
// accepted drag leaves or is dropped, and draws the outline colour its owner
// gives it. It lists the owner's cards one under the other, centred, scrolling
// when they do not fit.
class DropZone : public QWidget {
    Q_OBJECT

public:
    explicit DropZone(QWidget* parent = nullptr);

    // True to take the drag (the payload is the dragged card's integer).
    std::function<bool(int)> willAccept;
    std::function<void(int)> onLeave;
    std::function<void(int)> onAccept;

    void setOutlineColor(const QColor& color);
    QColor outlineColor() const { return _outline; }
    void setDashedOutline(bool dashed);
    void setRadius(qreal radius);

    // Shows one card per key, in the order given: cards of keys already shown are
    // kept (so an editor inside keeps its focus), new keys get make(key), and the
    // cards of keys no longer given are deleted.
    void setCards(const std::vector<int>& keys, const std::function<QWidget*(int)>& make);
    QWidget* card(int key) const { return _cards.value(key); }
    std::vector<int> keys() const { return _order; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _list = nullptr;
    QMap<int, QPointer<QWidget>> _cards;
    std::vector<int> _order;
    std::optional<int> _accepted; // payload of the drag this zone took, while it is over the zone
    QColor _outline = Qt::transparent;
    bool _dashed = false;
    qreal _radius = 3;
};

} // namespace korvell
