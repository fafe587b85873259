#pragma once
// Scripted answers for tests: when the environment variable VOS_PRIVILEGE_SCRIPT
// is set, the dialogs are not shown and the variable answers them instead:
//   "ok:<user>:<password>[:<new password>]"  OK with these entries (a change of
//                                            password uses <password> as the old
//                                            one); the entries are checked as
//                                            typed ones would be
//   "ok"                                     OK without entries (user manager)
//   "cancel"                                 the user cancels (E_ABORT)
//   "fail"                                   the dialog cannot be shown (E_FAIL)
// Anything else counts as "fail". The variable is read at every dialog.

#include <optional>
#include <string>

namespace privilege {

inline constexpr char kScriptVariable[] = "VOS_PRIVILEGE_SCRIPT";

struct ScriptedAnswer {
    enum class Kind { Ok, Cancel, Fail };
    Kind kind = Kind::Fail;
    std::string user;
    std::string password;
    std::string newPassword;
    ~ScriptedAnswer();
};

// Nothing when the variable is not set: the real dialogs run.
std::optional<ScriptedAnswer> ReadScriptedAnswer();

} // namespace privilege
