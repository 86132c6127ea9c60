// Win32 backend: Windows API code only. A new file takes the security descriptor of the file it
// stands in for through its open handle (the decisions are dacl_rules.cpp's).
#include "platform/file_access.h"

#include "platform/dacl_rules.h"
#include "platform/win32/windows_support.h"

namespace velmora {
namespace {

// The model's owner and DACL, read by name (links followed), set on the new file's handle.
class TWin32SecurityOperations : public TSecurityOperations {
 public:
  TWin32SecurityOperations(const std::string& model, HANDLE file) : model_(model), file_(file) {}
  ~TWin32SecurityOperations() override {
    if (descriptor_ != nullptr) LocalFree(descriptor_);
  }
  TWin32SecurityOperations(const TWin32SecurityOperations&) = delete;
  TWin32SecurityOperations& operator=(const TWin32SecurityOperations&) = delete;

  int ReadModel(bool& daclProtected) override {
    const DWORD code = GetNamedSecurityInfoW(win32::WidenPath(model_).c_str(), SE_FILE_OBJECT,
                                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                             &owner_, nullptr, &dacl_, nullptr, &descriptor_);
    if (code != ERROR_SUCCESS) return static_cast<int>(code);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(descriptor_, &control, &revision)) {
      return static_cast<int>(GetLastError());
    }
    daclProtected = (control & SE_DACL_PROTECTED) != 0;
    return 0;
  }

  int Apply(std::uint32_t information) override {
    const bool withOwner = (information & kOwnerSecurityInformation) != 0;
    return static_cast<int>(SetSecurityInfo(file_, SE_FILE_OBJECT,
                                            static_cast<SECURITY_INFORMATION>(information),
                                            withOwner ? owner_ : nullptr, nullptr, dacl_, nullptr));
  }

 private:
  const std::string& model_;
  HANDLE file_;
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;  // owns what owner_ and dacl_ point into
  PSID owner_ = nullptr;
  PACL dacl_ = nullptr;
};

}  // namespace

int CopyAccessRights(const std::string& model, TFileStream& file) {
  TWin32SecurityOperations operations(model, win32::AsHandle(file.Handle()));
  return CopySecurity(operations);
}

}  // namespace velmora
