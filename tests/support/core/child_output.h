#pragma once

#include <functional>
#include <string>

namespace korvell {

#ifndef _WIN32
// Runs body in a forked child whose standard output is a pipe, and returns
// everything the child wrote there once it has ended. body may end the child
// itself (exit, _exit); when it returns, the child ends with _exit(0), so
// nothing of the parent's state runs twice. status, when given, receives the
// child's wait status (how it ended).
std::string outputOfChild(const std::function<void()>& body, int* status = nullptr);
#endif

} // namespace korvell
