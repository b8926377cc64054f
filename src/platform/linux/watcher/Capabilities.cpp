/*
 * Adjusts the process's Linux capabilities through raw capget and capset on the version 3
 * structures. It can narrow them to CAP_SYS_ADMIN and CAP_DAC_READ_SEARCH or drop them all. While
 * a UserSearchRights object lives, CAP_DAC_READ_SEARCH is off in the effective set, and the saved
 * effective set is restored afterwards.
 */
#include "platform/linux/watcher/Capabilities.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace s::platform::linux_impl {

namespace {

// Both capabilities sit in the first 32-bit word, so only data[0] is touched.
static_assert(CAP_SYS_ADMIN / 32 == 0 && CAP_DAC_READ_SEARCH / 32 == 0);

constexpr unsigned bit(int capability)
{
    return 1U << (capability % 32);
}

bool getCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

bool keepOnlyWatchCapabilities()
{
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (!getCapabilities(data))
        return false;
    const unsigned wanted = bit(CAP_SYS_ADMIN) | bit(CAP_DAC_READ_SEARCH);
    // The inheritable set and the second word stay zero, so capset clears them; the result is true
    // only when both wanted capabilities were permitted before.
    __user_cap_data_struct kept[_LINUX_CAPABILITY_U32S_3]{};
    kept[0].permitted = data[0].permitted & wanted;
    kept[0].effective = data[0].permitted & wanted;
    if (!setCapabilities(kept))
        return false;
    return kept[0].effective == wanted;
}

void dropCapabilities()
{
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    setCapabilities(none);
}

UserSearchRights::UserSearchRights()
{
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (!getCapabilities(data))
        return;
    m_effective = data[0].effective;
    data[0].effective &= ~bit(CAP_DAC_READ_SEARCH);
    // The destructor restores the saved set only when this capset succeeded.
    m_inForce = setCapabilities(data);
}

UserSearchRights::~UserSearchRights()
{
    if (!m_inForce)
        return;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (!getCapabilities(data))
        return;
    data[0].effective = m_effective;
    setCapabilities(data);
}

}  // namespace s::platform::linux_impl
