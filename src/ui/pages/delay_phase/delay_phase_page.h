#pragma once

#include "core/store/limits.h"
#include "core/util/listener_handle.h"

#include <QWidget>

#include <array>
#include <vector>

class QLabel;

namespace korvell {

class CheckButton;
class GroupCheckBox;
class DelayBox;

// The "DELAY/PHASE" page: for every output its name, its delay in milliseconds
// with the matching distance, and its phase. Outputs ticked into the group step
// their delays together; the ticks last while the program runs (leaving the
// page, switching modes or rebuilding the page keeps them) and a line above the
// grid names the grouped outputs. Long names end in "…" and show whole in
// their tooltip.
class DelayPhasePage : public QWidget {
    Q_OBJECT

public:
    // Outputs of the four columns: left outputs of the pairs 1 to 4, right
    // outputs of those pairs, then the same for the pairs 5 to 8.
    static constexpr std::array<std::array<int, 4>, 4> kColumns = {
        {{0, 2, 4, 6}, {1, 3, 5, 7}, {8, 10, 12, 14}, {9, 11, 13, 15}}};
    // The delay editor works in half the shown milliseconds (units of 2 ms).
    static constexpr double kMaxDelayUnits = 10.0;

    explicit DelayPhasePage(QWidget* parent = nullptr);
    ~DelayPhasePage() override;

    bool isGrouped(int output) const { return _grouped[static_cast<std::size_t>(output)]; }
    // A new run's ticks: none (tests start from here).
    static void forgetGroups() { _grouped.fill(false); }
    QLabel* groupSummary() const { return _summary; }

    DelayBox* delayBox(int output) const { return _rows[static_cast<std::size_t>(output)].delay; }
    CheckButton* phaseButton(int output) const { return _rows[static_cast<std::size_t>(output)].phase; }
    GroupCheckBox* groupBox(int output) const { return _rows[static_cast<std::size_t>(output)].group; }
    QLabel* nameLabel(int output) const { return _rows[static_cast<std::size_t>(output)].name; }

private:
    struct Row {
        GroupCheckBox* group = nullptr;
        QLabel* name = nullptr;
        DelayBox* delay = nullptr;
        CheckButton* phase = nullptr;
    };

    QWidget* _buildRow(int output);
    QWidget* _buildHeader();
    // The outputs a delay step of output moves: itself alone, or the whole group in ascending order.
    std::vector<int> _channels(int output) const;
    void _setGrouped(int output, bool grouped);
    // A typed delay: only this output changes, grouped or not.
    void _setDelay(int output, double units);
    // A step in delay units for every output of the group; an output that the step
    // would take out of 0 ... 20 ms is left alone while the others move.
    void _setDelayByStep(int output, double units);
    void _setPhase(int output, bool inverted);

    void _showNames();
    void _showDelays();
    void _showPhases();
    void _showGroups();

    static inline std::array<bool, kOutputCount> _grouped{};
    std::array<Row, kOutputCount> _rows{};
    QLabel* _summary = nullptr;
    ListenerHandle _deviceListener;
    ListenerHandle _delayListener;
    ListenerHandle _phaseListener;
};

} // namespace korvell
