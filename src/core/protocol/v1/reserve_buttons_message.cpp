/*
 * Splits the payload into fixed-size name fields, one per button, and passes the outcome to the
 * sink.
 */
#include "core/protocol/v1/reserve_buttons_message.h"

#include "core/protocol/byte_reader.h"
#include "core/protocol/name_field.h"
#include "core/protocol/report_sink.h"
#include "core/store/limits.h"

namespace korvell {

ReserveButtonsMessage::Names ReserveButtonsMessage::decode() const
{
    const Bytes body = payload();
    ByteReader reader(body);
    Names result;
    for (int button = 0; button < kReserveButtonCount; ++button) {
        const auto field = reader.take(kNameSize, "reserve button " + std::to_string(button + 1));
        if (!field) {
            // Names read before the fault stay in the result: a 45-byte body yields two names and
            // an error for button 3.
            result.error = reader.error();
            return result;
        }
        auto name = NameField::read(*field);
        if (!name) {
            result.error = "reserve button " + std::to_string(button + 1) + " name is not UTF-8";
            return result;
        }
        result.names.push_back(std::move(*name));
    }
    return result;
}

// A partial result is delivered too, so the sink has to look at error.
void ReserveButtonsMessage::deliver(ReportSink& sink) const { sink.onReserveButtonNames(decode()); }

} // namespace korvell
