#include "platform/program.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <typeinfo>

#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/exceptions.h"
#include "platform/process.h"
#include "platform/text_output.h"

namespace velmora {
namespace {

struct StandardStreams {
  HandleSink outputSink{StandardHandle(StandardStream::Output)};
  HandleSink errorSink{StandardHandle(StandardStream::Error)};
  TTextOutput output;
  TTextOutput error;
  explicit StandardStreams(std::uint32_t codePage)
      : output(outputSink, codePage, true), error(errorSink, codePage, true) {}
};

// Lives for the whole process; the standard handles themselves are never closed.
StandardStreams* streams = nullptr;

std::string Hex16(std::uintptr_t address) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(address));
  return text;
}

void WriteAddressLine(TTextOutput& err, std::uintptr_t address) {
  err.WriteText("  $");
  CheckIo();
  err.WriteText(Hex16(address));
  CheckIo();
  err.EndLine();
  CheckIo();
}

// Writes the report on an error no handler took. `describe` writes line 2.
template <typename DescribeFn>
void WriteReport(std::uintptr_t address, const Exception* raised, DescribeFn describe) {
  TTextOutput& err = StandardError();
  err.WriteText("An unhandled exception occurred at $");
  CheckIo();
  err.WriteText(Hex16(address));
  CheckIo();
  err.WriteText(":");
  CheckIo();
  err.EndLine();
  CheckIo();
  describe(err);
  WriteAddressLine(err, address);
  if (raised != nullptr) {
    for (std::size_t i = 0; i < raised->CallerCount(); ++i) WriteAddressLine(err, raised->Caller(i));
  }
  err.EndLine();
  CheckIo();
}

void ReportUnhandledException(std::exception_ptr error) {
  std::uintptr_t here[1] = {0};
  CaptureCallerAddresses(here, 1);
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    WriteReport(e.RaiseAddress(), &e, [&](TTextOutput& err) {
      err.WriteText(e.ClassName());
      CheckIo();
      err.WriteText(": ");
      CheckIo();
      err.WriteConverted(e.Message());
      CheckIo();
      err.EndLine();
      CheckIo();
    });
  } catch (const std::bad_alloc&) {
    WriteReport(here[0], nullptr, [](TTextOutput& err) {
      err.WriteText(kOutOfMemoryClassName);
      CheckIo();
      err.WriteText(": ");
      CheckIo();
      err.WriteText(kOutOfMemoryMessage);
      CheckIo();
      err.EndLine();
      CheckIo();
    });
  } catch (const std::exception& e) {
    WriteReport(here[0], nullptr, [&](TTextOutput& err) {
      err.WriteText("Exception object ");
      CheckIo();
      err.WriteConverted(typeid(e).name());
      CheckIo();
      err.WriteText(" is not of class Exception.");
      CheckIo();
      err.EndLine();
      CheckIo();
    });
  } catch (...) {
    WriteReport(here[0], nullptr, [](TTextOutput& err) {
      err.WriteText("Exception object is not a valid class.");
      CheckIo();
      err.EndLine();
      CheckIo();
    });
  }
}

[[noreturn]] void EndProcess(std::uint32_t code) {
  // Errors of this last write-out are ignored: the exit code stays as it is.
  StandardOutput().Flush();
  StandardError().Flush();
  SetPendingIoError(0);
  ExitProcessWith(code);
}

}  // namespace

TTextOutput& StandardOutput() { return streams->output; }
TTextOutput& StandardError() { return streams->error; }

void RunProgram(void (*mainBody)()) {
  PrepareProcess();
  AnsiCodePage();  // read once, before anything is converted
  static StandardStreams standardStreams(ConsoleOutputCodePage());
  streams = &standardStreams;

  std::uint32_t exitCode = 0;
  try {
    mainBody();
  } catch (...) {
    // The frames between the raise and here have already run their clean-up.
    try {
      ReportUnhandledException(std::current_exception());
    } catch (...) {
      // Standard error itself cannot be written; the exit code still tells.
    }
    exitCode = kExitCodeUnhandledError;
  }
  // Ended outside the handler, so the exception object is released before the process goes.
  EndProcess(exitCode);
}

}  // namespace velmora
