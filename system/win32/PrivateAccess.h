#pragma once
#include <memory>
#include <windows.h>

namespace zsys::win32 {

// The counterpart of permission bits such as 0600: a protected DACL that lets the
// current user alone read (0400) or write (0200) the file. Windows has no group or
// other classes, so a mode that grants them anything has no private form: then
// there is no descriptor and the file keeps the ACL it inherits from its folder.
class PrivateAccess {
public:
    static std::unique_ptr<PrivateAccess> For(unsigned permissions);

    SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }
    // Replaces the DACL of an open file (opened with WRITE_DAC); false on failure,
    // with the reason as the thread's last error.
    bool ApplyTo(HANDLE file);

private:
    PrivateAccess() = default;

    std::unique_ptr<unsigned char[]> user_; // TOKEN_USER with its SID
    std::unique_ptr<unsigned char[]> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

} // namespace zsys::win32
