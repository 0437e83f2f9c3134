/*
 * Builds a protected DACL with one entry, for the current user, and offers it in two ways: as
 * security attributes for a file about to be created, or applied to a file already open. For keeps
 * the SID, the ACL and the descriptor in one heap object because they point to one another, so
 * that object must outlive any call using its attributes.
 */
#include "system/win32/PrivateAccess.h"
#include <aclapi.h>

namespace zsys::win32 {

namespace {

// The token's user (a TOKEN_USER followed by its SID), or nothing.
std::unique_ptr<unsigned char[]> CurrentUser() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    // The call without a buffer fails by design and leaves the needed size; 0 means that failed
    // too.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto user = std::make_unique<unsigned char[]>(size);
    const bool ok = size > 0 && ::GetTokenInformation(token, TokenUser, user.get(), size, &size);
    ::CloseHandle(token);
    return ok ? std::move(user) : nullptr;
}

} // namespace

std::unique_ptr<PrivateAccess> PrivateAccess::For(unsigned permissions) {
    // 0640 & 077 is 040, so that mode ends here; 0600 gives 0 and goes on.
    if ((permissions & 077) != 0)
        return nullptr;
    // The owner may always read and change the file's security, as on POSIX the
    // owner may always chmod.
    DWORD rights = READ_CONTROL | WRITE_DAC | SYNCHRONIZE | FILE_READ_ATTRIBUTES;
    if (permissions & 0400)
        rights |= FILE_GENERIC_READ;
    if (permissions & 0200)
        rights |= FILE_GENERIC_WRITE | DELETE;

    std::unique_ptr<PrivateAccess> access(new PrivateAccess());
    access->user_ = CurrentUser();
    if (!access->user_)
        return nullptr;
    PSID sid = reinterpret_cast<TOKEN_USER*>(access->user_.get())->User.Sid;
    // ACCESS_ALLOWED_ACE already counts the SID's first DWORD, which is taken off before the whole
    // SID is added.
    const DWORD aclSize =
        sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(sid);
    access->acl_ = std::make_unique<unsigned char[]>(aclSize);
    PACL acl = reinterpret_cast<PACL>(access->acl_.get());
    if (!::InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, rights, sid) ||
        !::InitializeSecurityDescriptor(&access->descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&access->descriptor_, TRUE, acl, FALSE) ||
        !::SetSecurityDescriptorControl(&access->descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return nullptr;
    access->attributes_.nLength = sizeof access->attributes_;
    access->attributes_.lpSecurityDescriptor = &access->descriptor_;
    access->attributes_.bInheritHandle = FALSE;
    return access;
}

bool PrivateAccess::ApplyTo(HANDLE file) {
    PACL acl = reinterpret_cast<PACL>(acl_.get());
    const DWORD error = ::SetSecurityInfo(
        file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
        nullptr, nullptr, acl, nullptr);
    // It returns its error rather than setting it: the caller reports the last one.
    ::SetLastError(error);
    return error == ERROR_SUCCESS;
}

} // namespace zsys::win32
