// Key update and saving: write-through, the rebuild, and saves that fail with the file intact.
#include <gtest/gtest.h>

#include <filesystem>

#include "fault_injection.h"
#include "ini/ini_file.h"
#include "ini_document_test.h"
#include "platform/code_page.h"
#include "platform/exceptions.h"
#include "platform/file_system.h"
#include "platform/path_rules.h"
#include "test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ListDirectory;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The doubled backslashes are C++ escapes, so the value and the file hold single ones.
constexpr const char* kValue = "C:\\php\\cert\\cert.pem";

using SaveTest = test::DocumentFileTest;

// The input has LF line ends, an indent and blanks around the `=`, so the expected bytes show the
// old lines laid out again too, not just the new section appended.
TEST_F(SaveTest, EverySetValueWritesTheWholeDocument) {
  auto document = Open("[PHP]\n  x = 1\n");
  document->SetValue("curl", "curl.cainfo", kValue);
  EXPECT_EQ(ReadFileBytes(path_),
            "[PHP]\r\nx=1\r\n\r\n[curl]\r\ncurl.cainfo=C:\\php\\cert\\cert.pem\r\n");
  // A temporary file left behind by the save would show up as a second name here.
  EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"php.ini"});
}

TEST_F(SaveTest, EmptySectionOrKeyChangesNothingButStillRewrites) {
  auto document = Open("[PHP]\n  x = 1\n\n\n");
  document->SetValue("", "k", "v");
  EXPECT_EQ(ReadFileBytes(path_), "[PHP]\r\nx=1\r\n");
  // These bytes are put there behind the document's back. Without them the last expectation would
  // also hold if SetValue returned early on an empty key, as the file already had the right text.
  // They also show that the save writes from memory and does not read the file again.
  WriteFileBytes(path_, "stale");
  document->SetValue("PHP", "", "v");
  EXPECT_EQ(ReadFileBytes(path_), "[PHP]\r\nx=1\r\n");
}

TEST_F(SaveTest, NamesGivenToSetValueSurviveTheRebuild) {
  auto document = Open("[PHP]\nx=1\n");
  // A section name that begins with ';' keeps its brackets and its keys; a key that begins with
  // ';' is a comment line, written without its value.
  document->SetValue(";x", "k", "v");
  document->SetValue("PHP", ";note", "dropped");
  const std::string expected = "[PHP]\r\nx=1\r\n;note\r\n\r\n[;x]\r\nk=v\r\n";
  EXPECT_EQ(ReadFileBytes(path_), expected);
  // This save starts from the model as rebuilt after the last SetValue. Had the rebuild taken
  // `[;x]` for a comment or lost `k`, the bytes would now differ.
  document->Save();
  EXPECT_EQ(ReadFileBytes(path_), expected);
  ASSERT_EQ(document->Sections().size(), 2u);
  EXPECT_EQ(document->Sections()[1].SectionName, ";x");
  EXPECT_EQ(document->Sections()[1].Entries.at(0).KeyValue, "v");
}

TEST_F(SaveTest, TheModelIsRebuiltFromWhatWasWritten) {
  auto document = Open("[A]\n");
  // The line is written as `k=x= v ` and read back by cutting at its first `=`: the name becomes
  // `k`, and the rest, trimmed at its ends, becomes `x= v`. So the entry is looked up as `k`, not
  // under the name it was given.
  document->SetValue("A", "k=x", " v ");
  EXPECT_EQ(ReadFileBytes(path_), "[A]\r\nk=x= v \r\n");
  const TIniFileKey* entry = TIniFile::FindKey(document->FindSection("A")->Entries, "k");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->KeyValue, "x= v");
}

TEST_F(SaveTest, LinesInAValueAreReadBackAsLinesWithTheEntriesAfterThem) {
  auto document = Open("[A]\nk=1\nlater=2\n\n[B]\nb=3\n");
  // The value is written as it stands, which is why no blank line precedes `[C]` in the file while
  // `[B]`, a section of the model at that moment, gets one.
  document->SetValue("A", "k", "x\r\n[C]\r\n; note");
  EXPECT_EQ(ReadFileBytes(path_), "[A]\r\nk=x\r\n[C]\r\n; note\r\nlater=2\r\n\r\n[B]\r\nb=3\r\n");
  // The entry after the changed one now belongs to the section its value opened.
  const TIniFileSectionList& sections = document->Sections();
  // The size check must be an ASSERT, as the lines below index into the list and would run past
  // its end if a section were missing.
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].Entries.size(), 1u);
  EXPECT_EQ(sections[0].Entries[0].KeyValue, "x");
  EXPECT_EQ(sections[1].SectionName, "C");
  ASSERT_EQ(sections[1].Entries.size(), 2u);
  // A comment line is kept as an entry whose name is the whole line, so it counts towards the two
  // entries of `C`.
  EXPECT_EQ(sections[1].Entries[0].KeyName, "; note");
  EXPECT_EQ(sections[1].Entries[1].KeyName, "later");
  EXPECT_EQ(sections[2].SectionName, "B");
}

TEST_F(SaveTest, MissingDirectoriesAreMade) {
  // Two levels are missing, `a` and `b` inside it, so making only the last directory would not be
  // enough.
  const std::string path = dir_.Join("a") + test::Separator() + "b" + test::Separator() + "php.ini";
  TIniFile document(path);
  document.SetValue("curl", "curl.cainfo", kValue);
  EXPECT_EQ(ReadFileBytes(path), "[curl]\r\ncurl.cainfo=C:\\php\\cert\\cert.pem\r\n");
}

TEST_F(SaveTest, ADirectoryThatCannotBeMadeIsAnInOutError) {
  // A plain file takes the place of the parent directory, so no directory can be made at that
  // path.
  WriteFileBytes(dir_.Join("file"), "x");
  const std::string directory = dir_.Join("file") + test::Separator();
  TIniFile document(directory + "php.ini");
  try {
    document.Save();
    ADD_FAILURE() << "saved";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Could not create directory \"" + directory + "\"");
    EXPECT_EQ(e.IoErrorCode(), 3);
  }
  EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"file"});
}

TEST_F(SaveTest, ALeftoverTemporaryFileIsClearedAway) {
  auto document = Open("[A]\n");
  // The leftover takes the sibling name that TemporarySiblingPath gives for this document, so the
  // save has to cope with a file already there.
  WriteFileBytes(TemporarySiblingPath(path_), "from a run that was stopped");
  document->Save();
  EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"php.ini"});
}

TEST_F(SaveTest, ALinkStaysALinkAndItsTargetIsReplaced) {
  test::MakeDir(dir_.Join("real"));
  const std::string real = dir_.Join("real") + test::Separator() + "php.ini";
  WriteFileBytes(real, "[A]\n");
  // The link's target is relative and is resolved from the folder that holds the link.
  if (!test::MakeSymbolicLink("real/php.ini", path_)) GTEST_SKIP() << "no symbolic links here";
  TIniFile document(path_);
  document.SetValue("A", "k", "v");
  // `is_symlink` looks at the link itself without following it. A save that renamed its new file
  // over `path_` would leave a plain file here and the old text in `real`.
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(ReadFileBytes(real), "[A]\r\nk=v\r\n");
  EXPECT_EQ(ListDirectory(dir_.Path()), (std::vector<std::string>{"php.ini", "real"}));
  EXPECT_EQ(ListDirectory(dir_.Join("real")), std::vector<std::string>{"php.ini"});
}

TEST_F(SaveTest, PermissionsAreKept) {
  if (NativePathStyle() != TPathStyle::Posix) GTEST_SKIP() << "POSIX permission bits only";
  auto document = Open("[A]\n");
  // This is mode 0640, which differs from the 0644 a new file gets under the common umask of 022,
  // so a replacement that did not take over the old permissions would be noticed.
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(path_, mode);
  document->Save();
  EXPECT_EQ(fs::status(path_).permissions(), mode);
}

// Each failing save must leave the file as it was, byte for byte, and nothing beside it.
class FailedSaveTest : public SaveTest {
 protected:
  // `Error` is the exception type the save must throw. One of an unrelated type passes the catch
  // and fails the test as uncaught.
  template <typename Error>
  void ExpectSetValueFails(TIniFile& document, const std::string& message) {
    // Both snapshots are taken before the call, so the helper needs no literal contents and also
    // serves the case where a directory stands at `path_`.
    const std::string before = ReadFileBytes(path_);
    const std::vector<std::string> entries = ListDirectory(dir_.Path());
    try {
      document.SetValue("curl", "curl.cainfo", kValue);
      ADD_FAILURE() << "saved";
    } catch (const Error& e) {
      EXPECT_EQ(e.Message(), message);
    }
    EXPECT_EQ(ReadFileBytes(path_), before);
    EXPECT_EQ(ListDirectory(dir_.Path()), entries);
    // The change stays in memory, for a later save.
    EXPECT_NE(document.FindSection("curl"), nullptr);
  }
};

TEST_F(FailedSaveTest, ADirectoryOfTheDocumentsName) {
  test::MakeDir(path_);
  TIniFile document(path_);
  // The system's words differ between platforms, so the expected reason is asked for at run time
  // and not spelled out.
  ExpectSetValueFails<EFCreateError>(document, "Unable to create file \"" + path_ +
                                                   "\": " + SystemErrorText(ProbeWritable(path_)));
  EXPECT_TRUE(test::DirectoryExists(path_));
}

TEST_F(FailedSaveTest, AnImmutableFile) {
  auto document = Open("[PHP]\n  x = 1\n");
  if (!test::SetImmutable(path_, true)) GTEST_SKIP() << "cannot make a file immutable here";
  // The destructor clears the flag however the test body is left. It runs before the test's own
  // directory is cleaned up, which could not delete a file that is still immutable.
  struct Undo {
    std::string path;
    ~Undo() { test::SetImmutable(path, false); }
  } undo{path_};
  // Even root may not write it: the words say it is read-only, and what to change.
  ExpectSetValueFails<EFCreateError>(
      *document, "Unable to create file \"" + path_ +
                     "\": " + SystemErrorText(ProbeWritable(path_)) +
                     ". php.ini is read-only: clear its read-only attribute and run again");
}

TEST_F(FailedSaveTest, ADiskThatFillsUp) {
  test::MakeDir(dir_.Join("disk"));
  test::TSmallDisk disk(dir_.Join("disk"), 64UL * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small disk here (needs root and tmpfs)";
  // 40 KB now; with CR LF line ends the new text does not fit beside it.
  std::string bytes = "[PHP]\n";
  // The loop ends at 40000 bytes with 2936 keys. The new text gains a CR on each of 2937 lines and
  // 44 bytes for the new section, 42981 in total. Old and new together need about 83000 bytes, and
  // the disk has 65536.
  for (int i = 0; bytes.size() < 40000; ++i) bytes += "key" + std::to_string(i) + "=value\n";
  const std::string path = dir_.Join("disk") + test::Separator() + "php.ini";
  WriteFileBytes(path, bytes);
  TIniFile document(path);
  // ExpectSetValueFails looks at `path_` and its directory, but this document lies on the small
  // disk, so the checks are written out here.
  try {
    document.SetValue("curl", "curl.cainfo", kValue);
    ADD_FAILURE() << "saved";
  } catch (const EWriteError& e) {
    constexpr int kNoSpace = 28;  // ENOSPC
    EXPECT_EQ(e.Message(), "Stream write error on \"" + path + "\": " + SystemErrorText(kNoSpace));
  }
  EXPECT_EQ(ReadFileBytes(path), bytes);
  EXPECT_EQ(ListDirectory(dir_.Join("disk")), std::vector<std::string>{"php.ini"});
}

// Reads what a save writes, and refuses it when told to.
class RecordingCheck final : public TSaveCheck {
 public:
  explicit RecordingCheck(bool refuse) : refuse_(refuse) {}
  // Pieces are appended, so the text comes out the same however the save divides it.
  void Read(std::string_view piece) override { text.append(piece); }
  void Finish() override {
    // The flag is set ahead of the throw, so a check that refuses also records that it was
    // reached.
    finished = true;
    if (refuse_) throw EWriteError("refused");
  }
  std::string text;
  bool finished = false;

 private:
  bool refuse_;
};

TEST_F(SaveTest, ACheckReadsExactlyWhatIsWritten) {
  // The byte order mark is part of what the check must be given, as the expected text below begins
  // with it.
  auto document = Open("\xEF\xBB\xBF[A]\n  k = v\n");
  RecordingCheck check(false);
  document->Save(&check);
  EXPECT_TRUE(check.finished);
  EXPECT_EQ(check.text, ReadFileBytes(path_));
  EXPECT_EQ(check.text, "\xEF\xBB\xBF[A]\r\nk=v\r\n");
}

TEST_F(FailedSaveTest, ACheckThatRefusesStopsTheSave) {
  auto document = Open("[A]\n  k = v\n");
  // ChangeValue alters the model without saving. If it wrote the file, the old bytes expected
  // below, indent included, would be gone.
  document->ChangeValue("A", "k", "w");
  RecordingCheck check(true);
  EXPECT_THROW(document->Save(&check), EWriteError);
  // The check has the complete new text by the time it refuses, so the refusal falls after the
  // text is produced and before the file is replaced.
  EXPECT_EQ(check.text, "[A]\r\nk=w\r\n");
  EXPECT_EQ(ReadFileBytes(path_), "[A]\n  k = v\n");
  EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"php.ini"});
}

TEST_F(FailedSaveTest, TextTheFileEncodingCannotHold) {
  // In a single-byte code page such as 1252 the byte 0xC3 is a character of its own, and the save
  // would succeed.
  if (AnsiCodePage() != kCodePageUtf8) GTEST_SKIP() << "needs a UTF-8 working code page";
  // The length is given because the text holds zero bytes: a byte order mark and three UTF-16 LE
  // units make 8 bytes, and without it the string would end after `[`.
  auto document = Open(std::string("\xFF\xFE[\0A\0]\0", 8));
  // Malformed in the working code page, so it has no UTF-16 form.
  const std::string before = ReadFileBytes(path_);
  try {
    document->SetValue("A", "k", "\xC3");
    ADD_FAILURE() << "saved";
  } catch (const EWriteError& e) {
    // Only the start of the message is compared; the reason after it is left open.
    EXPECT_TRUE(e.Message().starts_with("Unable to write file \"" + path_ + "\": ")) << e.Message();
  }
  EXPECT_EQ(ReadFileBytes(path_), before);
  EXPECT_EQ(ListDirectory(dir_.Path()), std::vector<std::string>{"php.ini"});
}

}  // namespace
}  // namespace velmora
