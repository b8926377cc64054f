#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

namespace s::testing {

// The first line a started helper writes to the pipe's read end (without its newline), or
// nothing when it writes none before the limit or closes the pipe first. Closes the read end.
inline std::optional<std::string> readFirstLine(int readEnd, std::chrono::milliseconds limit)
{
    std::string text;
    pollfd ready{readEnd, POLLIN, 0};
    while (text.find('\n') == std::string::npos && ::poll(&ready, 1, static_cast<int>(limit.count())) > 0) {
        char buffer[256];
        const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(readEnd);
    const std::size_t end = text.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    return text.substr(0, end);
}

}  // namespace s::testing
