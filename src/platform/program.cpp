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

struct TStandardStreams {
  THandleSink outputSink{StandardHandle(TStandardStream::Output)};
  THandleSink errorSink{StandardHandle(TStandardStream::Error)};
  TTextOutput output;
  TTextOutput error;
  explicit TStandardStreams(std::uint32_t codePage)
      : output(outputSink, codePage, true), error(errorSink, codePage, true) {}
};

// Lives for the whole process; the standard handles themselves are never closed.
TStandardStreams* streams = nullptr;

std::string Hex16(std::uintptr_t address) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(address));
  return text;
}

// Writes the report on an error no handler took: where it was raised, what it was (`what`, then
// `message` in the console's code page), the callers recorded with it, and an empty line.
void WriteReport(std::uintptr_t address, const Exception* raised, const std::string& what,
                 std::string_view message) {
  TTextOutput& err = StandardError();
  WriteLine(err, "An unhandled exception occurred at $" + Hex16(address) + ":");
  WriteLabelledLine(err, what, message);
  WriteLine(err, "  $" + Hex16(address));
  if (raised != nullptr) {
    for (std::size_t i = 0; i < raised->CallerCount(); ++i) {
      WriteLine(err, "  $" + Hex16(raised->Caller(i)));
    }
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
    WriteReport(e.RaiseAddress(), &e, std::string(e.ClassName()) + ": ", e.Message());
  } catch (const std::bad_alloc&) {
    WriteReport(here[0], nullptr, std::string(kOutOfMemoryClassName) + ": ", kOutOfMemoryMessage);
  } catch (const std::exception& e) {
    WriteReport(here[0], nullptr,
                std::string("Exception object ") + typeid(e).name() + " is not of class Exception.",
                {});
  } catch (...) {
    WriteReport(here[0], nullptr, "Exception object is not a valid class.", {});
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
  static TStandardStreams standardStreams(ConsoleOutputCodePage());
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
