#include "app/crash/StackTrace.h"

#include <QRegularExpression>
#include <atomic>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <typeinfo>

namespace tivra::app {

namespace {

constexpr int MaxFrames = 64;
constexpr int RingSize = 8;

struct ThrowRecord {
    const void* object = nullptr;
    void* frames[MaxFrames];
    int count = 0;
};

// The last few throws of this thread, so that a rethrow or an exception
// thrown and caught on the way does not hide the one being handled.
thread_local ThrowRecord t_throws[RingSize];
thread_local int t_next = 0;
std::atomic<bool> g_record{false};

using CxaThrow = void (*)(void*, std::type_info*, void (*)(void*));

CxaThrow realThrow()
{
    static CxaThrow real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return real;
}

// The object of the exception being handled: its most-derived address,
// which is what __cxa_throw saw.
const void* currentExceptionObject()
{
    const std::exception_ptr p = std::current_exception();
    if (!p)
        return nullptr;
    try {
        std::rethrow_exception(p);
    } catch (const std::exception& e) {
        return dynamic_cast<const void*>(&e);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

StackTrace captureStack(int skip)
{
    void* frames[MaxFrames];
    const int n = backtrace(frames, MaxFrames);
    StackTrace t;
    for (int i = 1 + skip; i < n; ++i)
        t.frames.push_back(frames[i]);
    return t;
}

QString demangle(const char* mangled)
{
    if (!mangled)
        return {};
    int status = 0;
    char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString s = status == 0 && out ? QString::fromUtf8(out) : QString::fromUtf8(mangled);
    std::free(out);
    return s;
}

QStringList describeStack(const StackTrace& trace)
{
    QStringList lines;
    for (size_t i = 0; i < trace.frames.size(); ++i) {
        void* addr = trace.frames[i];
        // Return addresses point after the call, which for a call that never
        // returns (a throw) can be past the end of the calling function.
        void* lookup = static_cast<char*>(addr) - 1;
        Dl_info info{};
        QString function = QStringLiteral("??");
        QString module = QStringLiteral("??");
        quintptr moduleOffset = 0;
        if (dladdr(lookup, &info)) {
            if (info.dli_fname)
                module = QString::fromLocal8Bit(info.dli_fname);
            moduleOffset = quintptr(addr) - quintptr(info.dli_fbase);
            if (info.dli_sname)
                function = demangle(info.dli_sname) + QStringLiteral("+0x")
                           + QString::number(quintptr(addr) - quintptr(info.dli_saddr), 16);
        }
        lines << QStringLiteral("#%1  %2 (%3+0x%4) [0x%5]")
                     .arg(i, -2)
                     .arg(function, module)
                     .arg(QString::number(moduleOffset, 16), QString::number(quintptr(addr), 16));
    }
    return lines;
}

void setThrowRecording(bool on)
{
    if (on) {
        // The first stack walk loads the unwinder; do it now, not in a throw.
        void* warm[2];
        backtrace(warm, 2);
        realThrow();
    }
    g_record = on;
}

bool throwRecording() { return g_record; }

StackTrace currentExceptionStack()
{
    StackTrace t;
    if (!std::current_exception())
        return t;
    const void* obj = currentExceptionObject();
    const ThrowRecord* found = nullptr;
    for (int k = 1; k <= RingSize; ++k) {
        const ThrowRecord& r = t_throws[(t_next - k + RingSize) % RingSize];
        if (r.count > 0 && obj && r.object == obj) {
            found = &r;
            break;
        }
    }
    if (!found) {
        // Not a class type: the latest throw is the best guess.
        const ThrowRecord& last = t_throws[(t_next - 1 + RingSize) % RingSize];
        if (!obj && last.count > 0)
            found = &last;
    }
    if (found)
        t.frames.assign(found->frames, found->frames + found->count);
    return t;
}

QString currentExceptionClass()
{
    if (!std::current_exception())
        return {};
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? demangle(type->name()) : QString();
}

QString currentExceptionWhat()
{
    const std::exception_ptr p = std::current_exception();
    if (!p)
        return {};
    try {
        std::rethrow_exception(p);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

} // namespace tivra::app

// Every throw of the program passes here: when recording is on, the stack of
// the throw is kept for the error report, then the library's own throw runs.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destructor)(void*))
{
    using namespace tivra::app;
    if (g_record.load(std::memory_order_relaxed)) {
        ThrowRecord& r = t_throws[t_next];
        t_next = (t_next + 1) % RingSize;
        r.object = object;
        r.count = 0;
        void* frames[MaxFrames + 1];
        const int n = backtrace(frames, MaxFrames + 1);
        for (int i = 1; i < n; ++i)   // without this frame
            r.frames[r.count++] = frames[i];
    }
    realThrow()(object, type, destructor);
    __builtin_unreachable();
}
} // namespace __cxxabiv1
