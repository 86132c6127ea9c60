// Windows backend of the test helpers: Windows API code only, on wide paths.
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "../test_support.h"
#include "platform/win32/windows_support.h"

namespace velmora::test {

using win32::NarrowToAnsi;
using win32::TScopedFindHandle;
using win32::TScopedHandle;
using win32::WidenPath;

namespace {

// Call this straight after the failing API call, before another call replaces the last error.
std::runtime_error Failure(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + " (error " + std::to_string(GetLastError()) + ")");
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(WidenPath(path).c_str()); }

// The temporary folder in its long form, so it reads the same as a program inside it names it.
std::wstring TemporaryFolder() {
  wchar_t shortForm[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, shortForm);
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
  wchar_t longForm[32768];
  // The result is 0 on failure and the needed size when the buffer is too small; in both cases the
  // short form is kept.
  const DWORD longLength = GetLongPathNameW(shortForm, longForm, 32768);
  std::wstring folder = longLength > 0 && longLength < 32768 ? longForm : shortForm;
  // GetTempPathW ends its result with a backslash, and the constructor below adds its own.
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

}  // namespace

// The process id keeps test programs running side by side apart, and the atomic counter does the
// same for objects and threads within one program.
TTempDir::TTempDir() {
  static std::atomic<unsigned> counter{0};
  const std::wstring base = TemporaryFolder();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate = base + L"\\velmora-test-" +
                                   std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(counter++);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = NarrowToAnsi(candidate);
      return;
    }
    // A name left over from an earlier process with the same id only moves on to the next number.
    // Another error would not be cured by a new name, so the loop stops.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TTempDir::~TTempDir() { RemoveTree(path_); }

std::string ReadFileBytes(const std::string& path) {
  TScopedHandle file(CreateFileW(WidenPath(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string bytes;
  if (!file.Valid()) return bytes;
  char buffer[65536];
  DWORD read = 0;
  // At end of file ReadFile succeeds with zero bytes, hence the second test. A failed read also
  // ends the loop and returns what was read so far.
  while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  return bytes;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  // Sharing mode 0 makes this fail while another handle is reading or writing the file, and
  // CREATE_ALWAYS empties an existing file.
  TScopedHandle file(CreateFileW(WidenPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) throw Failure("cannot create", path);
  DWORD written = 0;
  if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    throw Failure("cannot write", path);
  }
}

bool FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // for a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void MakeDir(const std::string& path) {
  if (!CreateDirectoryW(WidenPath(path).c_str(), nullptr)) throw Failure("cannot make", path);
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  // FindFirstFileW already fills in the first entry, so the loop handles it before asking for the
  // next. A missing directory gives an invalid handle and an empty list.
  TScopedFindHandle search(FindFirstFileW((WidenPath(path) + L"\\*").c_str(), &entry));
  if (search.Valid()) {
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(NarrowToAnsi(name));
    } while (FindNextFileW(search.Get(), &entry));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveTree(const std::string& path) {
  const std::wstring wide = WidenPath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // A test may have made an entry read-only.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    // DeleteFileW refuses a read-only file. Only that bit is cleared; the tests below use other
    // bits of the value read earlier.
    SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    DeleteFileW(wide.c_str());
    return;
  }
  // A linked directory goes without its contents, which belong to its target.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    for (const std::string& name : ListDirectory(path)) RemoveTree(path + "\\" + name);
  }
  // This takes only an empty directory, so the contents had to go first; for a linked directory it
  // removes just the link.
  RemoveDirectoryW(wide.c_str());
}

const char* ExecutableSuffix() { return ".exe"; }

void MakeExecutable(const std::string&) {}

bool HasFullDevice() { return false; }

namespace {

// Quotes one argument so that the C run-time of the child splits it back out unchanged.
std::wstring QuotedArgument(const std::wstring& argument) {
  // An empty argument must be quoted too, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  // Counts backslashes not yet written, because their number depends on what follows. Before an
  // ordinary character they stay as they are, so a\b c keeps its single one. In x\" the one
  // backslash becomes 1 * 2 + 1 = 3, followed by the quote.
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote itself escaped.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');  // before the closing quote
  return quoted + L"\"";
}

// Reading ends when the last writing end is closed, which makes ReadFile fail. The handle stays
// open and belongs to the caller.
std::string Drain(HANDLE pipe) {
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  return bytes;
}

// A pipe whose writing end the child inherits; the reading end stays with us.
struct TChildPipe {
  TScopedHandle read;
  TScopedHandle write;
  TChildPipe() {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (!CreatePipe(&r, &w, &inheritable, 0)) throw std::runtime_error("CreatePipe failed");
    read = TScopedHandle(r);
    write = TScopedHandle(w);
    // CreatePipe made both ends inheritable. A reading end inherited by the child would keep the
    // pipe readable even after ours is closed, which would defeat ReaderGone.
    SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
  }
};

}  // namespace

// Starts the program with its standard handles redirected, collects both outputs until they end,
// and then waits for the exit code.
TRunResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingDir, TOutputTarget target) {
  if (target == TOutputTarget::FullDevice) throw std::runtime_error("no full device on Windows");
  TChildPipe out;
  TChildPipe err;
  if (target == TOutputTarget::ReaderGone) out.read = TScopedHandle();

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // NUL gives end of file at once. The handle must be inheritable for the child to use it as
  // standard input.
  TScopedHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, 0, nullptr));

  std::wstring commandLine = QuotedArgument(WidenPath(program));
  for (const std::string& arg : args) commandLine += L" " + QuotedArgument(WidenPath(arg));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.Get();
  startup.hStdOutput = out.write.Get();
  startup.hStdError = err.write.Get();
  PROCESS_INFORMATION child{};
  const std::wstring wideProgram = WidenPath(program);
  const std::wstring wideDir = WidenPath(workingDir);
  // CreateProcessW may write into the command line, so it gets the string's own buffer. The
  // program is also passed by itself, so its path is not guessed from the command line, and TRUE
  // lets the child inherit the three standard handles.
  if (!CreateProcessW(wideProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      wideDir.c_str(), &startup, &child)) {
    throw Failure("cannot start", program);
  }
  TScopedHandle process(child.hProcess);
  TScopedHandle thread(child.hThread);
  // Only the child may hold the writing ends now, so the reads end when it does.
  out.write = TScopedHandle();
  err.write = TScopedHandle();

  TRunResult result;
  // Standard error is read on its own thread so that a child filling one pipe does not block while
  // we wait on the other.
  std::thread errReader([&] { result.err = Drain(err.read.Get()); });
  if (out.read.Valid()) result.out = Drain(out.read.Get());
  errReader.join();

  // A process can close its outputs before it exits, and until it exits GetExitCodeProcess reports
  // STILL_ACTIVE rather than a result.
  WaitForSingleObject(process.Get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  // Codes above the int range come out negative: 0xC0000005 becomes -1073741819.
  result.exitCode = static_cast<int>(code);
  return result;
}

}  // namespace velmora::test
