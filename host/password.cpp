/*
 * Decides whether closing the saver takes a password, and leaves asking for it and changing it to
 * libraries loaded for a single call. NeedPassword goes from the application's fixed policy
 * through the delay since the start to the user's registry setting, and the first step that
 * settles the matter ends it. The two dialog functions take library and entry names from string
 * resources, and free a loaded library on every way out. Failures differ in effect: an unreadable
 * setting means that no password is needed, while an unreachable verifier answers IDCANCEL.
 */
#include "host/password.h"

#include "host/defsaverproc.h"
#include "host/portable/ticks.h"
#include "host/prefs.h"
#include "host/support.h"

namespace {

typedef BOOL(WINAPI* VerifyScreenSavePwdProc)(HWND owner);
typedef DWORD(WINAPI* PwdChangePasswordProc)(LPCSTR provider, HWND owner, DWORD reserved1, DWORD reserved2);

// A resolved entry point of a library that was loaded for one call.
template <typename Proc>
Proc LookUp(HMODULE library, const char* name)
{
    // The cast is unchecked, so Proc must match the entry's real signature and calling convention.
    // A missing entry gives null, which both callers test.
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

int NoPassword(const char* why)
{
    HostDebugLine(why);
    return 0;
}

int CannotVerify(const char* why, HMODULE library)
{
    HostDebugLine(why);
    if (library)
        FreeLibrary(library);
    return IDCANCEL;
}

} // namespace

int NeedPassword()
{
    // An application that fixed its password policy gets it, whatever the
    // delay and the platform's switch say: the General page tells the user so.
    if (host_prefs.always_require_password)
        return 1;
    // Tested second, so a policy with both flags set still requires the password.
    if (host_prefs.never_require_password)
        return 0;
    HostDebugLine("NeedPassword? Checking the timer");
    if (WithinPasswordDelay(saver_state.start_tick, GetTickCount(), static_cast<uint32_t>(saver_state.password_delay)))
        return NoPassword("Nope, we're within the delay...");

    HostDebugLine("NeedPassword?: checking the registry");
    const HostString key_name = LoadHostString(IDS_USE_PASSWORD_KEY);
    if (!key_name.loaded)
        return NoPassword("NeedPassword: failed to load screensaver reg. key string. Aborting");
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_name.text, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return NoPassword("NeedPassword: could not get screensaver reg. key. Aborting");
    const HostString value_name = LoadHostString(IDS_USE_PASSWORD_VALUE);
    if (!value_name.loaded) {
        RegCloseKey(key);
        return NoPassword("NeedPassword: failed to load 'usepw' key name. Aborting");
    }
    // The type is not checked; a shorter value fills the low bytes of a zeroed word.
    uint32_t use_password = 0;
    // On input this is the room in the word, so a value longer than four bytes makes the query
    // fail and counts as no password. A single byte of 1 fills the lowest byte and reads as 1.
    DWORD size = sizeof use_password;
    const LONG queried =
        RegQueryValueExA(key, value_name.text, nullptr, nullptr, reinterpret_cast<BYTE*>(&use_password), &size);
    RegCloseKey(key);
    if (queried != ERROR_SUCCESS)
        return NoPassword("NeedPassword: failed to get 'usepw' value from registry. Aborting");
    if (use_password) {
        HostDebugLine("NeedPassword: yes, we do need the password");
        return 1;
    }
    return NoPassword("NeedPassword: no, we don't need the password");
}

int DoVerifyPwDialog(HWND saver)
{
    HostDebugLine("DoVerifyPwDialog: using Master Password Router");
    const HostString library_name = LoadHostString(IDS_PASSWORD_PROVIDER);
    if (!library_name.loaded)
        return CannotVerify("DoVerifyPwDialog: failed to load pwdprovidername string. Aborting", nullptr);
    HMODULE library = LoadSystemLibrary(library_name.text);
    if (!library)
        return CannotVerify("DoVerifyPwDialog: unable to load pwdprovider library. Aborting", nullptr);
    const HostString entry_name = LoadHostString(IDS_PASSWORD_VERIFY_ENTRY);
    if (!entry_name.loaded)
        return CannotVerify("DoVerifyPwDialog: failed to load 'verifypw' string. Aborting", library);
    VerifyScreenSavePwdProc verify = LookUp<VerifyScreenSavePwdProc>(library, entry_name.text);
    if (!verify)
        return CannotVerify("DoVerifyPwDialog: could not get verifypw proc address. Aborting", library);

    // ShowCursor keeps a count rather than a switch, so the two calls around the dialog must stay
    // paired.
    ShowCursor(TRUE);
    HostDebugLine("DoVerifyPwDialog: about to do VerifyScreenSavePwd...");
    const BOOL verified = verify(saver);
    ShowCursor(FALSE);
    // The verifier's code lives in this library, so it may be released only after the call has
    // returned.
    FreeLibrary(library);
    if (verified) {
        HostDebugLine("DoVerifyPwDialog: verifypwd returned TRUE!. Returing IDOK");
        return IDOK;
    }
    HostDebugLine("DoVerifyPwDialog: verifypwd returned FALSE. Returning IDCANCEL");
    return IDCANCEL;
}

int DoChangePwDialog(HWND owner)
{
    // The box has only an OK button, so its usual result is IDOK, which is 1 and equals the value
    // for a dialog that ran.
    if (host_prefs.never_require_password) {
        const HostString message = LoadHostString(IDS_NEVER_PASSWORD);
        return MessageBoxA(owner, message.loaded ? message.text : "Cannot change password", "Password", MB_OK);
    }
    const HostString library_name = LoadHostString(IDS_MPR_LIBRARY);
    if (!library_name.loaded)
        return 2;
    HMODULE library = LoadSystemLibrary(library_name.text);
    if (!library)
        return 2;
    const HostString entry_name = LoadHostString(IDS_MPR_CHANGE_ENTRY);
    // A missing entry name becomes a null pointer here, so that one check below covers each later
    // failure and frees the library once.
    PwdChangePasswordProc change =
        entry_name.loaded ? LookUp<PwdChangePasswordProc>(library, entry_name.text) : nullptr;
    const HostString provider_key = LoadHostString(IDS_MPR_PROVIDER_KEY);
    if (!change || !provider_key.loaded) {
        FreeLibrary(library);
        return 2;
    }
    // The outcome is not looked at: the 1 returned below means that the dialog was called, not
    // that the password changed.
    change(provider_key.text, owner, 0, 0);
    FreeLibrary(library);
    return 1;
}
