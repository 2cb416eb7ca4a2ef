/*
 * Packs an index into mime data as decimal text, so 12 travels as "12", and parses it back.
 */
#include "ui/pages/input_output/routing/route_payload.h"

#include <QMimeData>

namespace korvell {

QString RoutePayload::mimeType() { return QStringLiteral("application/x-korvell-route-index"); }

QMimeData* RoutePayload::make(int index)
{
    auto* data = new QMimeData();
    data->setData(mimeType(), QByteArray::number(index));
    return data;
}

std::optional<int> RoutePayload::read(const QMimeData* data)
{
    if (!data || !data->hasFormat(mimeType()))
        return std::nullopt;
    // toInt gives 0 on failure, which is also an index make() can write; ok tells the two apart.
    bool ok = false;
    const int index = data->data(mimeType()).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return index;
}

} // namespace korvell
