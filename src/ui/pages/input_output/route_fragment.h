#pragma once

#include "core/util/listener_handle.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace korvell {

class OutputColumn;
class RoutedCard;

// What the four routing and mixing panels share: the output area with a header
// column and one column per output (output card, arrow, drop zone listing the
// routed inputs with their shares), the output selection shared by all panels
// (Selection::routingOutput()), the panel's drag flags and the outlines they
// give the drop zones, and the redraw whenever Mix or Device notifies. Each
// panel adds its source rows below the output area and says what a drop means.
class RouteFragment : public QWidget {
    Q_OBJECT

public:
    ~RouteFragment() override;

    int kind() const { return _design.kind; }
    int outputCount() const { return _design.outputCount; }
    // A card that can land on the outputs is being dragged.
    bool isDragging() const { return _dragging; }
    // A dragged card is over a drop zone that took it.
    bool isDropHighlighted() const { return _dropHighlight; }

    OutputColumn* outputColumn(int output) const;
    // The routed card of key (input or slot) in output's zone, if listed.
    RoutedCard* routedCard(int output, int key) const;

    // Shows the store as it is now.
    void redraw();

protected:
    struct Design {
        int kind;
        int outputCount;
        // Output cards carry the renamable name (else plain text, select by tap).
        bool renamableOutputs;
        // A zone refuses drags over an output the device does not offer.
        bool refusesDisabledOutputs;
    };

    RouteFragment(const Design& design, QWidget* parent);

    // Lays the panel out; the subclass constructor calls it once.
    void build();

    // Rows below the output area, top to bottom (the divider above them is the base's).
    virtual void buildSources(QVBoxLayout* layout) = 0;
    virtual void redrawSources() = 0;
    // Drawn between "OUTPUT" and "INPUT" in the header column.
    virtual QWidget* makeHeaderMiddle() { return nullptr; }
    // The name a routed card shows for key.
    virtual QString routedName(int key) const = 0;
    // A drop that output's zone took, with the dragged card's payload.
    virtual void dropOnOutput(int output, int payload) = 0;

    // Drag start and end of a card that can land on the outputs.
    void setDragging(bool dragging);
    void setDropHighlight(bool highlight);
    // A black divider line, 16 high.
    static QWidget* makeDivider(QWidget* parent);

private:
    void _buildOutputArea(QHBoxLayout* row);
    QWidget* _makeHeaderColumn();
    void _redrawColumn(OutputColumn* column);
    void _redrawOutlines();
    void _select(int output);
    bool _willAccept(int output, int payload);

    Design _design;
    bool _dragging = false;
    bool _dropHighlight = false;
    std::vector<OutputColumn*> _columns;
    ListenerHandle _mixListener;
    ListenerHandle _deviceListener;
};

} // namespace korvell
