#include "platform/desktop/TarvelApplication.h"

#include "core/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>

// Every C++ throw of the process passes here first, so the report of an error that reaches the
// event loop carries the stack where it was thrown, not only where it was caught.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void* exception, std::type_info* type, void (_GLIBCXX_CDTOR_CALLABI* destroy)(void*))
{
    using Throw = void (*)(void*, std::type_info*, void (_GLIBCXX_CDTOR_CALLABI*)(void*));
    static const auto next = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    StackTrace::recordThrow();
    next(exception, type, destroy);
    __builtin_unreachable();
}
}

TarvelApplication::TarvelApplication(int& argc, char** argv) : QGuiApplication(argc, argv) {}

bool TarvelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (...) {
        if (uncaught)
            uncaught(std::current_exception());
        return true; // handled: the platform's default reaction never ends the app
    }
}
