#pragma once

#include "core/util/scheduler.h"

#include <QWidget>

#include <functional>

class QLineEdit;

namespace korvell {

// A channel name that can be renamed in place. Two states: showing (read-only,
// transparent, never keeps the focus) and editing (black background, focused,
// text all selected). A double tap toggles the state; a single tap while showing
// calls onSelect(!selected) when onSelect is set (it waits out the double-tap
// interval so that a double tap does not also select). Leaving editing by
// losing the focus (Enter, or a click elsewhere) returns to showing and then
// calls onSubmitted with the text; leaving it by a double tap or Escape reports
// nothing and brings the owner's text back. A redraw while the user types keeps
// the typed text. Edits that would make the text longer than
// 10 bytes of UTF-8 are refused as a whole. While the editor has the focus a
// red outline (radius 15) surrounds it.
//
// The owner calls setText with its stored name at every redraw, also after
// onSubmitted when it did not accept the name.
class EditableLabel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxBytes = 10;

    explicit EditableLabel(const QString& text = {}, QWidget* parent = nullptr);
    ~EditableLabel() override;

    // The owner's redraw: loads the text (all selected while editing).
    void setText(const QString& text);
    QString text() const;
    void setSelected(bool selected) { _selected = selected; }
    bool isSelected() const { return _selected; }
    void setFontSize(qreal pixelSize);
    // Black when never set.
    void setColor(const QColor& color);
    void setOnSubmitted(std::function<void(const QString&)> onSubmitted) { _onSubmitted = std::move(onSubmitted); }
    void setOnSelect(std::function<void(bool)> onSelect) { _onSelect = std::move(onSelect); }

    bool isEditing() const { return _editing; }
    QLineEdit* editor() const { return _editor; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startEditing();
    void stopEditing(bool commit);
    void applyLook();
    void cancelTapTimer();

    QLineEdit* _editor = nullptr;
    QString _ownerText;
    bool _editing = false;
    bool _selected = false;
    bool _swallowRelease = false;
    QColor _color = Qt::black;
    Scheduler::TimerId _tapTimer = Scheduler::kNoTimer;
    std::function<void(const QString&)> _onSubmitted;
    std::function<void(bool)> _onSelect;
};

} // namespace korvell
