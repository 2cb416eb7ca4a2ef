#include "ui/widgets/numeric_entry_box.h"

#include "ui/widgets/entry_field.h"
#include "ui/widgets/focus_traversal.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/material_icons.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace korvell {

namespace {
constexpr char kEntryFieldProperty[] = "korvellEntryField";
constexpr double kRangeTolerance = 1e-9;
constexpr int kStepButtonSize = 15;
} // namespace

NumericEntryBox::NumericEntryBox(const Range& range, QWidget* parent) : QWidget(parent), _range(range)
{
    _field = new EntryField(this);
    _field->setProperty(kEntryFieldProperty, true);
    _field->installEventFilter(this);
    _field->setPlaceholderText(QStringLiteral("0"));
    // The box itself takes no focus (a focus policy set here would pass to the proxy).
    setFocusProxy(_field);
}

NumericEntryBox::~NumericEntryBox()
{
    // A focused field loses the focus while it is torn down: that must not commit.
    _onChanged = nullptr;
    _field->removeEventFilter(this);
}

void NumericEntryBox::buildField(UnitPlacement placement, const QString& unit, bool stepButtons, int pixelSize,
                                 int unitPixelSize)
{
    _field->setPixelSize(pixelSize);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (stepButtons) {
        _minus = new IconButton(MaterialIcons::kRemoveCircleOutline, kStepButtonSize, QColor(0xE0, 0xE0, 0xE0), this);
        _minus->setFixedSize(kStepButtonSize, kStepButtonSize);
        _minus->setOnPressed([this] { step(-1, StepOrigin::Button); });
        row->addWidget(_minus, 0, Qt::AlignVCenter);
    }
    row->addWidget(_field, 1);
    if (placement == UnitPlacement::Inside) {
        _field->setSuffix(unit);
    } else if (!unit.isEmpty()) {
        _unitLabel = new QLabel(unit, this);
        QFont font = _unitLabel->font();
        font.setPixelSize(unitPixelSize);
        _unitLabel->setFont(font);
        _unitLabel->setAlignment(Qt::AlignCenter);
        _unitLabel->setFocusPolicy(Qt::NoFocus);
        if (placement == UnitPlacement::Right)
            row->addWidget(_unitLabel, 0, Qt::AlignVCenter);
    }
    if (stepButtons) {
        _plus = new IconButton(MaterialIcons::kAddCircleOutline, kStepButtonSize, QColor(0xE0, 0xE0, 0xE0), this);
        _plus->setFixedSize(kStepButtonSize, kStepButtonSize);
        _plus->setOnPressed([this] { step(+1, StepOrigin::Button); });
        row->addWidget(_plus, 0, Qt::AlignVCenter);
    }

    // A box built around a fixed-size field does not grow with its cell; none
    // grows in height unless its owner says so.
    if (_field->minimumSize() == _field->maximumSize())
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    if (_unitLabel && placement == UnitPlacement::Below)
        column->addWidget(_unitLabel);
    showValue();
}

QString NumericEntryBox::text() const { return _field->text(); }

bool NumericEntryBox::isEntryField(const QWidget* widget)
{
    return widget && widget->property(kEntryFieldProperty).toBool();
}

std::optional<double> NumericEntryBox::parseDecimal(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> NumericEntryBox::parseInteger(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

double NumericEntryBox::roundToStep(double x, double step)
{
    const double steps = x / step;
    return std::round(steps + std::copysign(1e-9, steps)) * step;
}

long long NumericEntryBox::truncScaled(double x, double scale)
{
    const double scaled = x * scale;
    return static_cast<long long>(std::trunc(scaled + std::copysign(1e-9, scaled)));
}

std::optional<QString> NumericEntryBox::keepSignedDecimalPrefix(const QString& text, int& cursor)
{
    qsizetype end = 0;
    if (end < text.size() && text.at(end) == QLatin1Char('-'))
        ++end;
    while (end < text.size() && (text.at(end).isDigit() || text.at(end) == QLatin1Char('.')) &&
           text.at(end).unicode() < 128)
        ++end;
    cursor = qMin<int>(cursor, int(end));
    return text.left(end);
}

std::optional<QString> NumericEntryBox::keepDigits(const QString& text, int& cursor, bool points)
{
    QString kept;
    int keptBeforeCursor = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (points && c == QLatin1Char('.'));
        if (!allowed)
            continue;
        kept.append(c);
        if (i < cursor)
            ++keptBeforeCursor;
    }
    cursor = keptBeforeCursor;
    return kept;
}

void NumericEntryBox::setValue(double value)
{
    _value = value;
    showValue();
    valueShown();
}

QString NumericEntryBox::format(double value) const
{
    const double scale = std::pow(10.0, _range.decimals);
    double shown = std::round(value * scale) / scale;
    if (shown == 0.0)
        shown = 0.0; // never "-0.00"
    return QString::number(shown, 'f', _range.decimals);
}

double NumericEntryBox::clampValue(double x) const { return std::clamp(x, _range.min, _range.max); }

bool NumericEntryBox::inRange(double x) const
{
    return x >= _range.min - kRangeTolerance && x <= _range.max + kRangeTolerance;
}

double NumericEntryBox::alignValue(double x) const { return clampValue(roundToStep(x, _range.step)); }

std::optional<double> NumericEntryBox::readText() const
{
    const QString text = _field->text();
    if (text.isEmpty())
        return 0.0;
    return parseDecimal(text);
}

void NumericEntryBox::showText(const QString& text)
{
    _field->setText(text);
    // Selected so that typing replaces it; an unfocused field selects all again
    // when the focus arrives and shows no highlight meanwhile.
    if (_field->hasFocus())
        _field->selectAll();
    else
        _field->deselect();
}

void NumericEntryBox::report(double value)
{
    // The owner may rebuild (and even replace) this box from inside the callback.
    if (auto onChanged = _onChanged)
        onChanged(value);
}

void NumericEntryBox::commit()
{
    const std::optional<double> typed = readText();
    if (!typed) {
        showValue();
        return;
    }
    const double aligned = alignValue(*typed);
    if (truncScaled(aligned, _compareScale) == truncScaled(_value, _compareScale)) {
        showValue();
        return;
    }
    showText(format(aligned));
    report(aligned);
}

void NumericEntryBox::submit()
{
    // Normalise what was typed without reporting; the focus change commits it.
    if (const std::optional<double> typed = readText())
        showText(format(alignValue(*typed)));
    focusNextBox();
}

void NumericEntryBox::focusNextBox()
{
    if (!moveFocus(_field, true, [](QWidget* w) { return isEntryField(w); }))
        commit();
}

void NumericEntryBox::step(int direction, StepOrigin origin)
{
    const double next = _value + direction * _range.step;
    if (origin == StepOrigin::Wheel) {
        report(clampValue(next));
        return;
    }
    if (inRange(next))
        report(next);
}

bool NumericEntryBox::handleKey(QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
        step(+1, StepOrigin::Key);
        return true;
    case Qt::Key_Down:
        step(-1, StepOrigin::Key);
        return true;
    case Qt::Key_Left:
        moveFocus(_field, false);
        return true;
    case Qt::Key_Right:
        moveFocus(_field, true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        submit();
        return true;
    default:
        return false;
    }
}

bool NumericEntryBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _field)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (_field->isEnabled() && !_field->isReadOnly() && handleKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::Wheel:
        handleWheel(static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        _field->selectAll();
        // A click places the cursor after the focus arrives; select once it has.
        if (reason == Qt::MouseFocusReason) {
            QPointer<EntryField> field = _field;
            QTimer::singleShot(0, _field, [field] {
                if (field && field->hasFocus())
                    field->selectAll();
            });
        }
        break;
    }
    case QEvent::FocusOut:
        // A box that is being disabled reports nothing.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && _field->isEnabled())
            commit();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void NumericEntryBox::wheelEvent(QWheelEvent* event) { handleWheel(event); }

void NumericEntryBox::handleWheel(QWheelEvent* event)
{
    event->accept();
    if (!isEnabled() || _field->isReadOnly())
        return;
    // Qt reports a wheel turned away from the user (scrolling up) as positive.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const QPoint delta = pixels.isNull() ? angle : pixels;
    if (delta.isNull())
        return; // gesture begin/end events carry no scroll at all
    const long long down = std::llround(-double(delta.y()));
    step(down >= 1 ? +1 : -1, StepOrigin::Wheel);
}

void NumericEntryBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && _unitLabel) {
        QPalette colours = _unitLabel->palette();
        colours.setColor(QPalette::WindowText, isEnabled() ? QColor(Qt::white) : QColor(0x8A, 0x8A, 0x8A));
        _unitLabel->setPalette(colours);
    }
    QWidget::changeEvent(event);
}

void IntegerEntryBox::setOnChanged(std::function<void(int)> onChanged)
{
    if (!onChanged) {
        NumericEntryBox::setOnChanged(nullptr);
        return;
    }
    NumericEntryBox::setOnChanged([onChanged = std::move(onChanged)](double v) { onChanged(int(std::llround(v))); });
}

std::optional<long long> IntegerEntryBox::readInteger() const
{
    const QString text = field()->text();
    if (text.isEmpty())
        return 0;
    return parseInteger(text);
}

void IntegerEntryBox::commit()
{
    const std::optional<long long> typed = readInteger();
    if (!typed) {
        showValue();
        return;
    }
    const double clamped = clampValue(double(*typed));
    if (clamped == value()) {
        showValue();
        return;
    }
    showText(format(clamped));
    report(clamped);
}

} // namespace korvell
