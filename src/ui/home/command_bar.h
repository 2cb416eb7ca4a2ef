#pragma once

#include "core/util/listener_handle.h"

#include <QWidget>

#include <array>

class QLabel;

namespace korvell {

class CheckButton;
class ClickButton;
class SelectorBox;

// The bar under the header: IMPORT and SAVE, the four page selectors, and on
// the right the INPUT and MODE drop-downs and WRITE. It only shows: the home
// screen gives the buttons their actions. The input selector is redrawn when
// Source notifies, the mode selector when Effect notifies. In a narrow window
// the words INPUT and MODE fold away (the selectors keep their names), so the
// selectors keep room for their entries.
class CommandBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 60;
    static constexpr int kPageCount = 4;

    explicit CommandBar(QWidget* parent = nullptr);

    ClickButton* importButton() const { return _import; }
    ClickButton* saveButton() const { return _save; }
    ClickButton* writeButton() const { return _write; }
    CheckButton* pageButton(int index) const { return _pages.at(index); }
    SelectorBox* sourceSelector() const { return _source; }
    SelectorBox* modeSelector() const { return _mode; }

    // The selector of page index becomes checked, the others not.
    void showPage(int index);
    void redrawSources();
    void redrawModes();
    // The words beside the selectors (hidden while the bar is too narrow for them).
    QLabel* sourceLabel() const { return _sourceLabel; }
    QLabel* modeLabel() const { return _modeLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ClickButton* _import = nullptr;
    ClickButton* _save = nullptr;
    ClickButton* _write = nullptr;
    std::array<CheckButton*, kPageCount> _pages{};
    SelectorBox* _source = nullptr;
    SelectorBox* _mode = nullptr;
    QLabel* _sourceLabel = nullptr;
    QLabel* _modeLabel = nullptr;
    ListenerHandle _sourceListener;
    ListenerHandle _effectListener;
};

} // namespace korvell
