#pragma once

#include <QIdentityProxyModel>
#include <QLocale>

namespace korvell {

// Sits between Qt's file dialog and its file system model so that the list
// speaks the interface's language: the type column ("Folder", "TUNER file")
// and the modification dates, which Qt writes in the system's words and the
// system's date format whatever language the console shows.
class TranslatedFileModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    // The file system model's columns.
    static constexpr int kTypeColumn = 2;
    static constexpr int kDateColumn = 3;

    explicit TranslatedFileModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The locale of the interface's language (dates, numbers).
    static QLocale interfaceLocale();
};

} // namespace korvell
