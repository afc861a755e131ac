// Loaded first (LD_PRELOAD) into the test programs of the "tsan" preset only.
// Qt starts a child process with clone(CLONE_VM | CLONE_VFORK): the child
// runs in the parent's memory, on the starting thread's sanitizer state,
// until it executes the program, and the thread sanitizer, which does not
// know that clone, then reports the parent's own locked hand-offs as races.
// Such a clone becomes a fork() here, which the sanitizer follows. Only the
// start's timing changes: the parent no longer waits for the child's exec.

#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int clone(int (*start)(void*), void* stack, int flags, void* argument, ...)
{
    va_list more;
    va_start(more, argument);
    auto* parentId = va_arg(more, pid_t*);
    void* threadStorage = va_arg(more, void*);
    auto* childId = va_arg(more, pid_t*);
    va_end(more);
    if ((flags & CLONE_VM) != 0 && (flags & CLONE_THREAD) == 0) {
        const pid_t child = fork();
        if (child == 0)
            _exit(start(argument));
        if (child > 0 && (flags & CLONE_PIDFD) != 0 && parentId)
            *reinterpret_cast<int*>(parentId) = int(syscall(SYS_pidfd_open, child, 0));
        return child;
    }
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return next(start, stack, flags, argument, parentId, threadStorage, childId);
}
