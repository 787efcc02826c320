#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

// File permissions do not bind root, so a test run by root is another user while this exists.
class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (wasRoot && ::seteuid(NOBODY) != 0)
            throw std::system_error(errno, std::generic_category(), "seteuid");
    }

    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    ~OrdinaryUser()
    {
        if (wasRoot && ::seteuid(0) != 0)
            std::abort();
    }

private:
    static constexpr uid_t NOBODY = 65534;
    const bool wasRoot = ::geteuid() == 0;
};
