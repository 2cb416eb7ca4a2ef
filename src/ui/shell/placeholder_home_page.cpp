/*
 * Lays out a bare page: a header row with a title and a close button, and a status text centred in
 * the space below.
 */
#include "ui/shell/placeholder_home_page.h"

#include "ui/localization/bilingual.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvell {

PlaceholderHomePage::PlaceholderHomePage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("KORVELL"), this);
    title->setObjectName(QStringLiteral("title"));
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(bilingual("Close", "关闭"));
    close->setFlat(true);
    // window() is looked up at the click, so it is the top-level window the page sits in by then
    // that closes, not just the page.
    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
    header->addWidget(title);
    header->addStretch();
    header->addWidget(close);
    layout->addLayout(header);
    auto* status = new QLabel(bilingual("No device connected", "未连接设备"), this);
    status->setObjectName(QStringLiteral("status"));
    status->setAlignment(Qt::AlignCenter);
    // The stretch factor leaves the header at its natural height.
    layout->addWidget(status, 1);
}

} // namespace korvell
