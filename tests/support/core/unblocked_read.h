#pragma once

#include <filesystem>
#include <functional>

namespace korvell::test_support {

// Runs read on a thread of its own and waits up to ten seconds for it. A read
// still blocked then (opening or reading the FIFO fifo, which has no writer) is
// let go by opening and closing the FIFO's write end, so that a reader that
// blocks fails its test instead of hanging it. True when read finished in time.
bool finishesWithoutBlocking(const std::filesystem::path& fifo, const std::function<void()>& read);

} // namespace korvell::test_support
