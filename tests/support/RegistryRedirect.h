// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of this process redirected to two fresh
// keys of the test's own (under a TestRegistryKey with the given tag), so fixed key
// paths of the code under test land there. Link the target vos_test_support.
//
//   ok()       both redirections are in place.
//   user()     the key that stands in for HKEY_CURRENT_USER.
//   machine()  the key that stands in for HKEY_LOCAL_MACHINE.
//
// The destructor lifts the redirections before the keys go.
#pragma once

#include <windows.h>

#include <string>

#include "handles/WinHandles.h"
#include "tests/support/TestSupport.h"

namespace vos_test {

class RegistryRedirect {
public:
    explicit RegistryRedirect(const std::string& tag);
    ~RegistryRedirect();
    RegistryRedirect(const RegistryRedirect&) = delete;
    RegistryRedirect& operator=(const RegistryRedirect&) = delete;

    bool ok() const { return ok_; }
    HKEY user() const { return user_.get(); }
    HKEY machine() const { return machine_.get(); }

private:
    TestRegistryKey root_;
    handles::RegKey user_;
    handles::RegKey machine_;
    bool ok_ = false;
};

} // namespace vos_test
