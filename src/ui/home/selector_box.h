#pragma once

#include <QComboBox>

#include <functional>

class QStandardItemModel;

namespace korvell {

// The drop-down of the command bar (input source, sound mode): white 12-pixel
// text on a dark rounded box 25 high. Entries that may not be chosen are grey
// and cannot be picked. The box shows the owner's value and reports a pick
// through onChosen; the owner stores it and calls setShownValue. It ignores the
// mouse wheel, so scrolling over the bar never switches a mode by accident.
class SelectorBox : public QComboBox {
    Q_OBJECT

public:
    explicit SelectorBox(QWidget* parent = nullptr);

    void setEntries(const QStringList& texts);
    void setEntryEnabled(int index, bool enabled);
    bool isEntryEnabled(int index) const;
    // Shows entry index (or none for an index outside the list), reporting nothing.
    void setShownValue(int index);
    void setOnChosen(std::function<void(int)> onChosen) { _onChosen = std::move(onChosen); }
    // A pick of entry index, as from the list; refused (false) for a grey entry.
    bool choose(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QStandardItemModel* _model = nullptr;
    std::function<void(int)> _onChosen;
};

} // namespace korvell
