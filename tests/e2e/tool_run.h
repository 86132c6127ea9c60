#pragma once
// A PHP directory in a temporary folder with the built tool installed in it.

#include <string>
#include <vector>

#include "test_support.h"

namespace velmora::test {

class TPhpDirectory {
 public:
  TPhpDirectory() : tool_(InstallToolInto(dir_.Path())) {}

  std::string At(const std::string& name) const { return dir_.Join(name); }
  // The tool's directory as the tool itself names it, with the trailing separator.
  std::string Prefix() const { return dir_.Path() + Separator(); }
  std::string CertValue() const { return Prefix() + "cert" + Separator() + "cert.pem"; }

  // Runs the tool from another directory than its own: the current directory must play no part.
  TRunResult Run(TOutputTarget target = TOutputTarget::Pipe,
                 const std::vector<std::string>& args = {}) const {
    return RunProcess(tool_, args, elsewhere_.Path(), target);
  }
  // Runs the tool with `directory` as the current directory.
  TRunResult RunFrom(const std::string& directory) const {
    return RunProcess(tool_, {}, directory, TOutputTarget::Pipe);
  }

  // The six banner lines as the tool writes them, CR LF after each.
  std::string Banner() const {
    return "Velmora v1.0\r\n========================\r\nPHP Directory: " + Prefix() +
           "\r\nINI File:      " + Prefix() + "php.ini\r\nCert Path:     " + CertValue() +
           "\r\n\r\n";
  }

  // The success line that ends a complete run.
  std::string OkLine() const {
    return "[OK] Patched php.ini with cert path: " + CertValue() + "\r\n";
  }

  // Entries of the tool's directory other than the tool itself.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const std::string& name : ListDirectory(dir_.Path())) {
      if (name.rfind("velmora", 0) != 0) names.push_back(name);
    }
    return names;
  }

 private:
  TTempDir dir_;
  TTempDir elsewhere_;
  std::string tool_;
};

}  // namespace velmora::test
