/*
 * Creates HKCU and HKLM subkeys under the test's key and makes them this process's
 * HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE while the object lives.
 */
#include "tests/support/RegistryRedirect.h"

namespace vos_test {

RegistryRedirect::RegistryRedirect(const std::string& tag) : root_(tag)
{
    // If either key cannot be created, nothing is overridden and ok() stays false.
    if (RegCreateKeyExA(root_.handle(), "HKCU", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, user_.receive(), nullptr) !=
            ERROR_SUCCESS ||
        RegCreateKeyExA(root_.handle(), "HKLM", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, machine_.receive(), nullptr) !=
            ERROR_SUCCESS)
        return;
    ok_ = RegOverridePredefKey(HKEY_CURRENT_USER, user_.get()) == ERROR_SUCCESS &&
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_.get()) == ERROR_SUCCESS;
}

RegistryRedirect::~RegistryRedirect()
{
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
}

} // namespace vos_test
