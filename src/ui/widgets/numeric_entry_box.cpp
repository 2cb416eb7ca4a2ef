#include "ui/widgets/numeric_entry_box.h"

#include "ui/localization/bilingual.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/focus_traversal.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/material_icons.h"
#include "ui/widgets/range_hint.h"
#include "ui/widgets/text_label.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace korvell {

namespace {
constexpr char kEntryFieldProperty[] = "korvellEntryField";
constexpr double kRangeTolerance = 1e-9;
constexpr int kStepButtonSize = 15;
// One notch of an ordinary mouse wheel, in Qt's eighths of a degree.
constexpr int kWheelNotch = 120;
// Beyond this trunc(x * scale) would not fit 64 bits; such values compare as they are.
constexpr double kLargestScaled = 9.0e18;
} // namespace

NumericEntryBox::NumericEntryBox(const Range& range, QWidget* parent) : QWidget(parent), _range(range)
{
    _field = new EntryField(this);
    adoptField(_field);
    _field->setPlaceholderText(QStringLiteral("0"));
    // The box itself takes no focus (a focus policy set here would pass to the proxy).
    setFocusProxy(_field);
}

NumericEntryBox::~NumericEntryBox()
{
    // A focused field loses the focus while it is torn down: that must not commit.
    _onChanged = nullptr;
    for (EntryField* field : findChildren<EntryField*>())
        field->removeEventFilter(this);
    // The hint lives on the window, which may outlive the box.
    delete _hint.data();
}

void NumericEntryBox::adoptField(EntryField* field)
{
    field->setProperty(kEntryFieldProperty, true);
    field->installEventFilter(this);
    connect(field, &QLineEdit::inputRejected, this, [this, field] {
        showRangeHint(field, rangeTextOf(field));
    });
}

void NumericEntryBox::buildField(UnitPlacement placement, const QString& unit, bool stepButtons, int pixelSize,
                                 int unitPixelSize)
{
    _hintUnit = unit;
    _field->setPixelSize(pixelSize);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (stepButtons) {
        _minus = new IconButton(MaterialIcons::kRemoveCircleOutline, kStepButtonSize, QColor(0xE0, 0xE0, 0xE0), this);
        _minus->setFixedSize(kStepButtonSize, kStepButtonSize);
        _minus->setRepeating(true);
        _minus->setOnPressed([this] { step(-1, StepOrigin::Button); });
        row->addWidget(_minus, 0, Qt::AlignVCenter);
    }
    row->addWidget(_field, 1);
    if (placement == UnitPlacement::Inside) {
        _field->setSuffix(unit);
    } else if (!unit.isEmpty()) {
        _unitLabel = new TextLabel(unit, this);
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
        _plus->setRepeating(true);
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

void NumericEntryBox::setPurpose(const QString& what)
{
    _field->setAccessibleName(what);
    if (_minus)
        _minus->setAccessibleName(bilingual("%1, step down", "%1，减小").arg(what));
    if (_plus)
        _plus->setAccessibleName(bilingual("%1, step up", "%1，增大").arg(what));
}

QString NumericEntryBox::text() const { return _field->text(); }

QString NumericEntryBox::formatBound(double bound)
{
    QString text = QString::number(bound, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString NumericEntryBox::rangeText() const
{
    // A range around zero writes its top with a sign: "-20 … +20 dB".
    const QString top = (_range.min < 0 && _range.max > 0 ? QStringLiteral("+") : QString()) + formatBound(_range.max);
    QString text = formatBound(_range.min) + QStringLiteral(" … ") + top;
    if (!_hintUnit.isEmpty())
        text += QLatin1Char(' ') + _hintUnit;
    return text;
}

QLabel* NumericEntryBox::shownRangeHint() const { return _hint && _hint->isVisible() ? _hint.data() : nullptr; }

void NumericEntryBox::showRangeHint(QWidget* anchor, const QString& text)
{
    QWidget* const host = window();
    if (!host || text.isEmpty())
        return;
    if (_hint && _hint->parentWidget() != host)
        delete _hint.data();
    if (!_hint)
        _hint = new RangeHint(host);
    _hint->showBeside(anchor, text);
}

void NumericEntryBox::showRangeHint() { showRangeHint(_field, rangeText()); }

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

std::optional<QString> NumericEntryBox::acceptSignedDecimal(const QString& text, int&)
{
    static const QRegularExpression signedDecimal(QStringLiteral("^-?[0-9.]*$"));
    if (!signedDecimal.match(text).hasMatch())
        return std::nullopt;
    return text;
}

std::optional<QString> NumericEntryBox::acceptDigits(const QString& text, int&, bool points)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    static const QRegularExpression digitsAndPoints(QStringLiteral("^[0-9.]*$"));
    if (!(points ? digitsAndPoints : digits).match(text).hasMatch())
        return std::nullopt;
    return text;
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

bool NumericEntryBox::sameAsValue(double x) const
{
    if (std::abs(x * _compareScale) > kLargestScaled || std::abs(_value * _compareScale) > kLargestScaled)
        return x == _value;
    return truncScaled(x, _compareScale) == truncScaled(_value, _compareScale);
}

std::optional<double> NumericEntryBox::read(const QString& text) const
{
    if (text.isEmpty())
        return std::nullopt;
    return parseDecimal(text);
}

std::optional<double> NumericEntryBox::resolveTyped()
{
    const std::optional<double> typed = read(_field->text());
    if (!typed)
        return std::nullopt;
    if (!inRange(*typed))
        showRangeHint();
    // The value as the owner gave it, even one outside the range, stays untouched.
    if (sameAsValue(*typed))
        return std::nullopt;
    const double aligned = alignValue(*typed);
    if (sameAsValue(aligned))
        return std::nullopt;
    return aligned;
}

void NumericEntryBox::showText(EntryField* field, const QString& text)
{
    field->setText(text);
    // Selected so that typing replaces it; an unfocused field selects all again
    // when the focus arrives and shows no highlight meanwhile.
    if (field->hasFocus())
        field->selectAll();
    else
        field->deselect();
}

void NumericEntryBox::report(double value)
{
    // The owner may rebuild (and even replace) this box from inside the callback.
    if (auto onChanged = _onChanged)
        onChanged(value);
}

void NumericEntryBox::commit()
{
    const std::optional<double> changed = resolveTyped();
    if (!changed) {
        showValue();
        return;
    }
    showText(format(*changed));
    report(*changed);
}

void NumericEntryBox::submit()
{
    // Normalise what was typed without reporting; the focus change commits it.
    const std::optional<double> changed = resolveTyped();
    showText(changed ? format(*changed) : format(_value));
    focusNextBox();
}

void NumericEntryBox::setUnitShown(bool shown)
{
    if (_unitLabel)
        _unitLabel->setVisible(shown);
}

bool NumericEntryBox::focusNextEntry(QWidget* from)
{
    return moveFocus(from, true, [](QWidget* w) { return isEntryField(w); });
}

void NumericEntryBox::focusNextBox()
{
    if (!focusNextEntry(_field))
        commit();
}

void NumericEntryBox::step(int steps, StepOrigin)
{
    // Clamped, and only in the direction asked: a value the device left outside
    // the range is brought back towards it, never pushed further or jumped over.
    const double target = clampValue(_value + steps * _range.step);
    if ((target - _value) * steps > kRangeTolerance && !sameAsValue(target))
        report(target);
}

bool NumericEntryBox::handleKey(QKeyEvent* event, EntryField* field, const std::function<void()>& enter)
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
        moveFocus(field, false);
        return true;
    case Qt::Key_Right:
        moveFocus(field, true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        enter();
        return true;
    default:
        return false;
    }
}

bool NumericEntryBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only keys, the wheel and the focus concern the fields; paints and the rest
    // pass untouched (a page repaint sends one through here per field).
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    auto* field = qobject_cast<EntryField*>(watched);
    if (!field || !isEntryField(field) || !isAncestorOf(field))
        return QWidget::eventFilter(watched, event);
    if (field != _field)
        return filterOtherField(field, event) || QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (_field->isEnabled() && !_field->isReadOnly()
            && handleKey(static_cast<QKeyEvent*>(event), _field, [this] { submit(); }))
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
            QPointer<EntryField> focused = _field;
            QTimer::singleShot(0, _field, [focused] {
                if (focused && focused->hasFocus())
                    focused->selectAll();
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
    // Qt reports a wheel turned away from the user as positive; with "natural"
    // scrolling the platform inverts that, and we undo it, so the value follows
    // the hand. A horizontal scroll carries no vertical part and does nothing.
    int delta = event->angleDelta().y();
    if (event->inverted())
        delta = -delta;
    if (delta == 0)
        return;
    // Fine-grained wheels send parts of a notch: one step per whole notch.
    if ((delta > 0) != (_wheelRemainder > 0))
        _wheelRemainder = 0;
    _wheelRemainder += delta;
    const int notches = _wheelRemainder / kWheelNotch;
    if (notches == 0)
        return;
    _wheelRemainder -= notches * kWheelNotch;
    step(notches, StepOrigin::Wheel);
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

std::optional<double> IntegerEntryBox::read(const QString& text) const
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    return parseDecimal(text);
}

} // namespace korvell
