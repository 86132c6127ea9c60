// Changes without a save, and the finer changes a caller places by rules of its own: each lands at
// its place in the layout, nothing is written before Save, and after it the document stands for
// what the file reads back as.
#include <gtest/gtest.h>

#include <functional>

#include "ini/ini_file.h"
#include "ini_document_test.h"

namespace velmora {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

using EditsTest = test::DocumentFileTest;

TEST_F(EditsTest, ChangeValueWritesNothingUntilTheOneSave) {
  const std::string before = "[A]\nk = 1\n";
  auto document = Open(before);
  document->ChangeValue("A", "K", "2");
  document->ChangeValue("B", "x", " y ");
  document->ChangeValue("B", "x", "z");
  EXPECT_EQ(ReadFileBytes(path_), before);
  // The model already holds both changes, the value as given.
  ASSERT_EQ(document->Sections().size(), 2u);
  EXPECT_EQ(document->FindSection("A")->Entries.at(0).KeyValue, "2");
  EXPECT_EQ(document->FindSection("b")->Entries.at(0).KeyValue, "z");
  document->Save();
  EXPECT_EQ(ReadFileBytes(path_), "[A]\r\nk=2\r\n\r\n[B]\r\nx=z\r\n");
}

// A save puts an empty line first where the text would begin with the bytes of a byte-order mark;
// the document then stands for the text written, that line included.
TEST(MemoryEdits, AfterASaveTheTextIsTheOneWritten) {
  TMemoryIniFile document("\n\xEF\xBB\xBF[a]\nk = v\n");
  const std::string saved = document.Save();
  EXPECT_EQ(saved, "\r\n\xEF\xBB\xBF[a]\r\nk=v\r\n");
  EXPECT_EQ(document.Text(), saved);
  EXPECT_EQ(TMemoryIniFile(saved).Text(), saved);
}

// A text, the changes made to it, and the file that saving it gives.
struct EditCase {
  const char* name;
  std::string text;
  std::function<void(TIniFile&)> edit;
  std::string saved;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class EditPlacesTest : public EditsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditPlacesTest, LandsWhereItWasPut) {
  auto document = Open(GetParam().text);
  GetParam().edit(*document);
  document->Save();
  const std::string saved = ReadFileBytes(path_);
  EXPECT_EQ(saved, GetParam().saved);
  // The document now stands for the file: the same model as a fresh load, and saving it again
  // writes the same bytes.
  const TIniFile reloaded(path_);
  ASSERT_EQ(document->Sections().size(), reloaded.Sections().size());
  for (std::size_t i = 0; i < reloaded.Sections().size(); ++i) {
    EXPECT_EQ(document->Sections()[i].SectionName, reloaded.Sections()[i].SectionName);
    EXPECT_EQ(document->Sections()[i].Entries.size(), reloaded.Sections()[i].Entries.size());
  }
  document->Save();
  EXPECT_EQ(ReadFileBytes(path_), saved);
}

// Offsets of lines in the texts below.
std::size_t At(const TIniFile& document, std::string_view line) {
  return document.Text().find(line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditPlacesTest,
    ::testing::Values(
        EditCase{"section_ahead_of_a_header", "[A]\na=1\n[PATH=/www]\nb=2\n",
                 [](TIniFile& d) {
                   const TSectionRef added = d.AddSection("curl", At(d, "[PATH"));
                   d.AppendEntry(added, "curl.cainfo", "v");
                 },
                 "[A]\r\na=1\r\n\r\n[curl]\r\ncurl.cainfo=v\r\n\r\n[PATH=/www]\r\nb=2\r\n"},
        // Ahead of a line that is no header here, which PHP may read as one: the lines from
        // there on are the added section's, as a fresh load of the file finds them.
        EditCase{"section_ahead_of_a_line_that_is_no_header", "[A]\na=1\n[PATH=/www] ; n\nb=2\n",
                 [](TIniFile& d) {
                   d.AppendEntry(*d.LocateSection("a"), "k", "v");
                   const TSectionRef added = d.AddSection("curl", At(d, "[PATH"));
                   d.AppendEntry(added, "curl.cainfo", "v");
                 },
                 "[A]\r\na=1\r\nk=v\r\n\r\n[curl]\r\ncurl.cainfo=v\r\n[PATH=/www] ; n\r\nb=2\r\n"},
        // Entries appended ahead of a line of their section: all of them go there, ahead of
        // sections added at that line, and the lines from there on stay the section's.
        EditCase{"entries_appended_ahead_of_a_line", "[A]\na=1\n[PATH=/www] ; n\nb=2\n[B]\n",
                 [](TIniFile& d) {
                   const TSectionRef a = *d.LocateSection("a");
                   d.AppendEntry(a, "k", "v");
                   d.AppendEntry(a, "m", "w", At(d, "[PATH"));
                   d.AppendEntry(d.AddSection("curl", At(d, "[PATH")), "curl.cainfo", "v");
                 },
                 "[A]\r\na=1\r\nk=v\r\nm=w\r\n\r\n[curl]\r\ncurl.cainfo=v\r\n[PATH=/www] ; n\r\n"
                 "b=2\r\n\r\n[B]\r\n"},
        EditCase{
            "entries_appended_ahead_of_a_line_of_the_section", "[A]\na=1\n[PATH=/www] ; n\n",
            [](TIniFile& d) { d.AppendEntry(*d.LocateSection("a"), "k", "v", At(d, "[PATH")); },
            "[A]\r\na=1\r\nk=v\r\n[PATH=/www] ; n\r\n"},
        EditCase{"section_ahead_of_the_first_line", "a=1\n",
                 [](TIniFile& d) { d.AppendEntry(d.AddSection("s", 0), "k", "v"); },
                 "[s]\r\nk=v\r\na=1\r\n"},
        EditCase{"appended_entries_before_an_added_section", "[A]\na=1\n[B]\n",
                 [](TIniFile& d) {
                   const TSectionRef b = *d.LocateSection("b");
                   d.AddSection("new", At(d, "[B]"));
                   d.AppendEntry(*d.LocateSection("a"), "k", "v");
                   d.AppendEntry(b, "x", "y");
                 },
                 "[A]\r\na=1\r\nk=v\r\n\r\n[new]\r\n\r\n[B]\r\nx=y\r\n"},
        EditCase{"later_line_set_in_its_own_place",
                 "[curl]\ncurl.cainfo=a\n[ffi]\ncurl.cainfo = b\nc=1\n",
                 [](TIniFile& d) {
                   // Only the section looked up counts: the key of [curl] is not the one at [ffi].
                   const TEntryRef first = *d.LocateKey(*d.LocateSection("curl"), "curl.cainfo");
                   d.SetEntryValue(first, "v");
                   d.SetEntryValue(TEntryRef{At(d, "curl.cainfo = b"), {}, kNoOffset}, "v");
                 },
                 "[curl]\r\ncurl.cainfo=v\r\n\r\n[ffi]\r\ncurl.cainfo=v\r\nc=1\r\n"},
        EditCase{"lookup_stops_at_a_line", "[a]\n[b]\n[a]\n",
                 [](TIniFile& d) {
                   EXPECT_FALSE(d.LocateSection("b", At(d, "[b]")));
                   EXPECT_EQ(d.LocateSection("a", At(d, "[b]"))->textOffset, 0u);
                   d.AppendEntry(*d.LocateSection("b"), "k", "v");
                 },
                 "[a]\r\n\r\n[b]\r\nk=v\r\n\r\n[a]\r\n"},
        EditCase{"verbatim_lines_keep_their_bytes",
                 "[A]\n  q = \"one\n\n  [two]\r  three\"  \nk = 1\n",
                 [](TIniFile& d) {
                   const std::size_t begin = At(d, "  q");
                   d.KeepVerbatim({begin, At(d, "\"  \n") + 3});
                 },
                 "[A]\r\n  q = \"one\n\n  [two]\r  three\"  \r\nk=1\r\n"},
        EditCase{"overlapping_verbatim_runs_merge", "[A]\na = \"1\n2\"\nb = '3\n4'\nc = 5\n",
                 [](TIniFile& d) {
                   d.KeepVerbatim({At(d, "b ="), At(d, "4'") + 2});
                   d.KeepVerbatim({At(d, "a ="), At(d, "b =") + 3});
                 },
                 "[A]\r\na = \"1\n2\"\nb = '3\n4'\r\nc=5\r\n"},
        EditCase{"left_out_lines_are_not_written", "[A]\na = \"1\n2\n3\"\nc = 5\n",
                 [](TIniFile& d) {
                   d.SetEntryValue(*d.LocateKey(*d.LocateSection("A"), "a"), "x");
                   EXPECT_TRUE(d.LeaveOut({At(d, "2\n"), At(d, "3\"") + 2}));
                 },
                 "[A]\r\na=x\r\nc=5\r\n"},
        EditCase{"lines_kept_verbatim_are_never_left_out", "[A]\na = \"1\n2\"\nc = 5\n",
                 [](TIniFile& d) {
                   d.KeepVerbatim({At(d, "a ="), At(d, "2\"") + 2});
                   EXPECT_FALSE(d.LeaveOut({At(d, "2\""), At(d, "c =") + 5}));
                 },
                 "[A]\r\na = \"1\n2\"\r\nc=5\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
