#pragma once

#include "ui/home/modal_overlay.h"

#include <QStringList>

#include <vector>

class QListWidget;
class QPlainTextEdit;

namespace korvell {

class ClickButton;

// The third-party software the console is built with, each with its licence:
// the list names them ("libsndfile · LGPL-2.1+"), the text beside shows the
// chosen entry's notices as the installers ship them. CLOSE, Escape or a click
// outside closes it.
class LicenceDialog : public ModalOverlay {
    Q_OBJECT

public:
    // One entry of the list: what it is, under which licence, and the notice
    // files (in the resources and beside the installed programs) that show it.
    struct Component {
        QString name;
        QString licence;
        QStringList files;
    };

    explicit LicenceDialog(QWidget* host);

    // The overview first, then every component.
    static std::vector<Component> components();
    // The text of a shipped notice file ("qt-base.txt"); empty when there is none.
    static QString noticeText(const QString& file);

    QListWidget* list() const { return _list; }
    QPlainTextEdit* notice() const { return _notice; }
    ClickButton* closeButton() const { return _close; }

private:
    void _show(int row);

    std::vector<Component> _components;
    QListWidget* _list = nullptr;
    QPlainTextEdit* _notice = nullptr;
    ClickButton* _close = nullptr;
};

} // namespace korvell
