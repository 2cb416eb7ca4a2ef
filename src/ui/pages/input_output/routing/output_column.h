#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace korvell {

class ArrowCheckButton;
class DragCard;
class DropZone;
class EditableLabel;
class FittedLabel;

// One output of a routing panel, top to bottom: the output card (amber when the
// output is selected) with its name, the arrow, a headroom warning while the
// inputs routed here add up to more than 100 %, and the output's drop zone.
class OutputColumn : public QWidget {
    Q_OBJECT

public:
    OutputColumn(int output, bool renamable, QWidget* parent = nullptr);

    int output() const { return _output; }
    DragCard* outputCard() const { return _card; }
    // The renamable name (high-level panel) or the plain one (the others).
    EditableLabel* editableName() const { return _editable; }
    FittedLabel* fixedName() const { return _fixed; }
    ArrowCheckButton* arrow() const { return _arrow; }
    DropZone* zone() const { return _zone; }

    void showOutput(const QString& name, bool selected);
    // The shares routed here added up (Mix::shareSum); above 100 the warning shows.
    void showShareSum(int sum);
    QLabel* headroomWarning() const { return _headroom; }

    // A tap on the card, or on its name.
    std::function<void()> onSelect;
    // The name edited on the card (renamable cards only).
    std::function<void(const QString&)> onRenamed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _select();

    int _output;
    DragCard* _card = nullptr;
    EditableLabel* _editable = nullptr;
    FittedLabel* _fixed = nullptr;
    ArrowCheckButton* _arrow = nullptr;
    DropZone* _zone = nullptr;
    QLabel* _headroom = nullptr;
};

} // namespace korvell
