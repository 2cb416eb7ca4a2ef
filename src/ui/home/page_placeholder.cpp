#include "ui/home/page_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvell {

PagePlaceholder::PagePlaceholder(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(22);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 90);"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

} // namespace korvell
