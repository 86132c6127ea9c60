#pragma once
// A php.ini in a fresh temporary directory, opened as a document: the fixture of the tests that
// change and save documents.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ini/ini_file.h"
#include "test_support.h"

namespace velmora::test {

class DocumentFileTest : public ::testing::Test {
 protected:
  // `path_` holding `bytes`, loaded.
  std::unique_ptr<TIniFile> Open(const std::string& bytes) {
    WriteFileBytes(path_, bytes);
    return std::make_unique<TIniFile>(path_);
  }

  TTempDir dir_;
  const std::string path_ = dir_.Join("php.ini");
};

}  // namespace velmora::test
