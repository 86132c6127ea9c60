#pragma once
// Win32 backend: the real file operations behind the replace's decisions (replace_file.h), and
// the pauses of every retry of an open that another program's open can exclude for a moment.

#include "platform/replace_file.h"

namespace velmora::win32 {

class TWin32ReplaceOperations : public TReplaceOperations {
 public:
  int Replace(const std::string& source, const std::string& target,
              const std::string& backup) override;
  int Move(const std::string& from, const std::string& to, bool replaceExisting) override;
  bool Exists(const std::string& path) override;
  void Remove(const std::string& path) override;
  void Pause(std::chrono::milliseconds duration) override;
  bool SameContent(const std::string& first, const std::string& second) override;
};

}  // namespace velmora::win32
