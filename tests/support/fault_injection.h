#pragma once
// Ways to make the file system misbehave on purpose. Each answers false (or reports not mounted)
// where this system or this user cannot do it, so a test can skip instead of failing.

#include <string>

namespace velmora::test {

bool MakeSymbolicLink(const std::string& target, const std::string& linkPath);

// Makes a file unchangeable even for root (Linux: chattr +i); false where that is not possible.
bool SetImmutable(const std::string& path, bool immutable);

// A small file system mounted on an existing empty directory, full after `bytes`; unmounted when
// the object goes. Needs root and tmpfs.
class SmallDisk {
 public:
  SmallDisk(const std::string& directory, unsigned long bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string directory_;
  bool mounted_ = false;
};

}  // namespace velmora::test
