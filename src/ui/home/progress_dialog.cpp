#include "ui/home/progress_dialog.h"

#include "core/session/device_session.h"
#include "ui/shell/toast.h"

#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace korvell {

ProgressDialog::ProgressDialog(QWidget* host, const QString& title, QString stalledText, QString linkLostText)
    : ModalOverlay(host, QSize(300, 100), title), _stalledText(std::move(stalledText)),
      _linkLostText(std::move(linkLostText))
{
    _bar = new QProgressBar(panel());
    _bar->setObjectName(QStringLiteral("progressBar"));
    _bar->setRange(0, kBarRange);
    _bar->setValue(0);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    _bar->setStyleSheet(QStringLiteral("QProgressBar { background: #1E2027; border: none; border-radius: 3px; }"
                                       "QProgressBar::chunk { background: #EFAA18; border-radius: 3px; }"));
    contentLayout()->addStretch(1);
    contentLayout()->addWidget(_bar);
    contentLayout()->addStretch(1);

    _linkDown = DeviceSession::instance().onLinkDown([this] { fail(_linkLostText); });
    keepAlive();
}

void ProgressDialog::setProgress(double share)
{
    _progress = std::clamp(share, 0.0, 1.0);
    _bar->setValue(static_cast<int>(std::lround(_progress * kBarRange)));
}

void ProgressDialog::keepAlive()
{
    if (isFinished())
        return;
    _stallTimer.start(kStallTimeout, [this] { fail(_stalledText); });
}

void ProgressDialog::fail(const QString& reason)
{
    if (isFinished())
        return;
    Toast::showText(reason);
    finish(0);
}

void ProgressDialog::dispose()
{
    _stallTimer.cancel();
    _linkDown.reset();
}

} // namespace korvell
