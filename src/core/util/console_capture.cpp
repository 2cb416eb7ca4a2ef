/*
 * Installs a sink that points at this object and copies each line into _lines, so captures that
 * overlap must end in the reverse order of their start.
 */
#include "core/util/console_capture.h"

#include <algorithm>

namespace korvell {

ConsoleCapture::ConsoleCapture()
    : _previous(setConsoleSink([this](std::string_view line) { _lines.emplace_back(line); })),
      _previousVerbose(setConsoleVerbose(true))
{
}

ConsoleCapture::~ConsoleCapture()
{
    setConsoleVerbose(_previousVerbose);
    setConsoleSink(std::move(_previous));
}

bool ConsoleCapture::contains(std::string_view text) const
{
    return std::any_of(_lines.begin(), _lines.end(),
                       [text](const std::string& line) { return line.find(text) != std::string::npos; });
}

} // namespace korvell
