#pragma once
// Stack traces for error reports: the frames of the current stack, and the
// frames of where an exception was raised (recorded when it is thrown).
#include <QString>
#include <QStringList>
#include <exception>
#include <vector>

namespace tivra::app {

struct StackTrace {
    std::vector<void*> frames;
    bool empty() const { return frames.empty(); }
};

// The caller's stack, without the first skip frames (this function's own
// frame is never included).
StackTrace captureStack(int skip = 0);

// One line per frame: "#3  function+0x1a (module+0x4f21) [0x55d...]". With
// the module and its offset a trace can be resolved later (addr2line -e).
QStringList describeStack(const StackTrace& trace);

// Records the stack of every exception thrown from now on (off by default:
// it costs a stack walk per throw).
void setThrowRecording(bool on);
bool throwRecording();

// The stack where the exception being handled on this thread was thrown;
// empty when it was not recorded. Call inside a catch block.
StackTrace currentExceptionStack();

// Class name (demangled) and message of the exception being handled;
// empty strings outside a catch block.
QString currentExceptionClass();
QString currentExceptionWhat();

QString demangle(const char* mangled);

} // namespace tivra::app
