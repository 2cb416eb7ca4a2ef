#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace korvell {

// A combo box as assistive technology reads it: named by its accessible name
// (what it chooses, e.g. "Input source"), its value the current entry. Qt's own
// interface names a combo box by its current entry on Unix, so a screen reader
// would hear the value twice and never the purpose. A box without an
// accessible name falls back to its label (buddy).
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* box);

    // Makes every combo box of the console use this interface; repeated calls
    // do nothing.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* box() const;
};

} // namespace korvell
