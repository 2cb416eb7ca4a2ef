#pragma once

#include <QString>

#include <optional>

class QMimeData;

namespace korvell {

// The payload of a routing drag: one integer, the input index of an input card
// or the slot index of a mixing-slot card, carried in a QMimeData of its own type.
class RoutePayload {
public:
    RoutePayload() = delete;

    static QString mimeType();
    // New mime data carrying index; the drag that receives it owns it.
    static QMimeData* make(int index);
    // The index carried by data; none when data is absent, of another type or malformed.
    static std::optional<int> read(const QMimeData* data);
};

} // namespace korvell
