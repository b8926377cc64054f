/*
 * Turns a numeric user id into its login name through the reentrant password lookup, or into the
 * id as decimal text when there is no entry or the name is empty.
 */
#include "platform/UserNames.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace s::platform {

std::string userNameOf(std::uint32_t uid)
{
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        const int error = ::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found);
        // The buffer doubles from 4096 while it is under 1 MiB. Once it reaches 1 MiB, or on any
        // other error, the loop ends and the decimal id is returned.
        if (error == ERANGE && buffer.size() < 1024 * 1024) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        break;
    }
    if (found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0')
        return found->pw_name;
    return std::to_string(uid);
}

}  // namespace s::platform
