#pragma once

namespace s::platform::linux_impl {

// The helper's capabilities, for the calling thread (the helper has one).

// Keeps CAP_SYS_ADMIN and CAP_DAC_READ_SEARCH where the process has them, and nothing else (a
// start by root would otherwise keep every capability). True when both are effective.
bool keepOnlyWatchCapabilities();
// Gives up every capability, for good.
void dropCapabilities();

// While it lives, CAP_DAC_READ_SEARCH is not effective: paths are looked up with the search
// permission of the user that started the helper, as that user's own programs would. The
// capability stays permitted and is effective again afterwards.
class UserSearchRights {
public:
    UserSearchRights();
    ~UserSearchRights();
    UserSearchRights(const UserSearchRights&) = delete;
    UserSearchRights& operator=(const UserSearchRights&) = delete;

    // False when the capability could not be set aside: nothing may be looked up then.
    bool inForce() const { return m_inForce; }

private:
    bool m_inForce = false;
    unsigned m_effective = 0;
};

}  // namespace s::platform::linux_impl
